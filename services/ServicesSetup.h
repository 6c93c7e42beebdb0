// Puts the services of the program (downloads, the update check, the sync
// of public files, notifications, online help) into the start-up tables
// and the seams of the lower layers.
#pragma once

class TSettingsStorage;

void RegisterServices();
// The services' keys of section "General": the web host ("WebHost", the
// built-in host by default; a value that is not a plain host name is
// ignored) and the notifications' news lists.
void LoadServiceSettings(TSettingsStorage& store);
void WriteServiceSettings(TSettingsStorage& store);
