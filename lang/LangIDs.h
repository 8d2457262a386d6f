#pragma once
// Command IDs of the four items of the language menu. They are resource IDs, defined once in
// the resource script's ID header (which also gives them their status-bar prompts); that header
// holds nothing but macros, so the language layer may share it.

#include "res/Resource.h"
