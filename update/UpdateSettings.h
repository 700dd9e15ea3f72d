#pragma once

#include "update/UpdateList.h"

namespace brevmoor::update
{
/** The Ed25519 public key that verifies the update list; its private half stays with the maker's
    release tooling. Set by the build (HLVD_UPDATE_PUBLIC_KEY). */
extern const PublicKey kUpdatePublicKey;

/** The update list's address: https on the maker's download host (HLVD_UPDATE_HOST) with the path
    "/updates/manifest.json". */
juce::String updateListAddress();

/** The maker's home page (HLVD_MAKER_HOME_PAGE), opened when a release has no usable page and
    named in the editor's About box. */
juce::String makerHomePage();

/** The plug-in's online manual (HLVD_MANUAL_PAGE), opened by the editor's help key. */
juce::String manualPage();
} // namespace brevmoor::update
