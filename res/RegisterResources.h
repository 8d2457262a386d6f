#pragma once
// The program's resources (dialog templates, menus, icons, string table) become findable by
// their IDs once this has run. The program's entry and every test main call it first.

void RegisterResources();
