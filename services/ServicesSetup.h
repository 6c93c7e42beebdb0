// Puts the services of the program (downloads, the update check, the sync
// of public files, notifications, online help) into the start-up tables
// and the seams of the lower layers.
#pragma once

void RegisterServices();
