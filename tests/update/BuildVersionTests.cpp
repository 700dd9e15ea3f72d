// The update checker the window makes compares the list with this build's own version, the
// project's: a build of a raised version must not offer its own release as an update.
#include "CheckerFixture.h"
#include "editor/TesselEditor.h"

using namespace brevmoor::update;
using namespace updatetest;

using BuildVersion = CheckerFixture;

TEST_F (BuildVersion, TheWindowsCheckerFindsThisBuildUpToDateWhenTheListOffersIt)
{
    HLVDProcessor processor;
    const std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    auto* tessel = dynamic_cast<TesselEditor*> (editor.get());
    ASSERT_NE (tessel, nullptr);
    auto& windowChecker = tessel->updateChecker;

    auto list = goodPayload();
    list["products"]["HalvaneDropout"]["version"] = HLVD_PROJECT_VERSION;
    publish (list);
    UpdateChecker::Service s;
    s.listAddress = server.url ("/updates/manifest.json");
    s.publicKey = key.publicKey;
    s.allowHttpLocal = true;
    s.platformKey = "linux-x64";
    windowChecker.useService (s);

    windowChecker.checkNow();
    ASSERT_TRUE (pumpUntil ([&] { return windowChecker.getCard() != Card::checking; }));
    EXPECT_EQ (windowChecker.getCard(), Card::upToDate) << windowChecker.getProblemTitle();
    ASSERT_NE (windowChecker.getOverlay(), nullptr);
    EXPECT_EQ (windowChecker.getOverlay()->titleLabel.getText(),
               "You're up to date (" HLVD_PROJECT_VERSION ")");
}
