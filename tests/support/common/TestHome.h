#pragma once

#include <juce_core/juce_core.h>

/** A new, empty folder of its own under the temporary folder, removed with its contents when
    the process exits. */
juce::File makeTemporaryFolder (const char* prefix);

/** Points HOME (and the XDG folders) at a fresh temporary folder, so the plug-in's settings and
    user-bank files never touch the real home. Returns that folder (removed at exit like the
    others). */
juce::File useTemporaryHome();

/** The folder that holds the plug-in's settings and user-bank files under the current HOME. */
juce::File settingsFolderUnderHome();

/** What `folder` holds (files, or files and folders), hidden entries included, but the lock file
    every writer of the shared files takes (FileStoreLock), which stays there by design. */
juce::Array<juce::File> entriesBesideTheLockFile (const juce::File& folder, int whatToFind = juce::File::findFiles,
                                                  const juce::String& pattern = "*");
