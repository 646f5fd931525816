#pragma once

#include <juce_core/juce_core.h>

/** A new, empty folder of its own under the temporary folder. */
juce::File makeTemporaryFolder (const char* prefix);

/** Points HOME (and the XDG folders) at a fresh temporary folder, so the plug-in's settings and
    user-bank files never touch the real home. Returns that folder. */
juce::File useTemporaryHome();

/** The folder that holds the plug-in's settings and user-bank files under the current HOME. */
juce::File settingsFolderUnderHome();
