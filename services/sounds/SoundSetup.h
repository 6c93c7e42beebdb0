// The program's sounds: the sound manager with its output, made at start-up
// before the start sound and freed at the end after the exit sound; its
// settings in the settings file; the sound events of every part of the
// program; Tools > Customize > Sounds.
#pragma once

void RegisterSoundParts();
// Start-up and shut-down steps (tests run them directly).
void CreateProgramSoundManager();
void PlayProgramExitSound();
void FreeProgramSoundManager();
