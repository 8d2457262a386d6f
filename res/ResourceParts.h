#pragma once
// The parts of the resource script, each registered by RegisterResources().

void RegisterMenus();
void RegisterStringTable();
void RegisterIcons();
void RegisterAboutDialog();
void RegisterComminuteDialog();
void RegisterMergeDialog();
