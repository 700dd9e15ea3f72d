#include "CheckerFixture.h"
#include "FileSizeLimit.h"
#include "update/Platform.h"

#include <unistd.h>

using namespace brevmoor::update;
using namespace updatetest;

using UpdateFlow = CheckerFixture;

TEST_F (UpdateFlow, GoesFromCheckToAVerifiedInstallerHandedToTheSystem)
{
    const auto body = installerBytes();
    publish (listFor (body));
    serveInstaller (body);

    checker->checkNow();
    EXPECT_EQ (checker->getCard(), Card::checking);
    ASSERT_NE (checker->getOverlay(), nullptr);
    EXPECT_EQ (checker->getOverlay()->getParentComponent(), &window);
    EXPECT_TRUE (checker->getOverlay()->isVisible());
    EXPECT_EQ (checker->getOverlay()->getBounds(), window.getLocalBounds());

    ASSERT_TRUE (waitFor (Card::available)) << checker->getProblemBody();
    EXPECT_EQ (checker->getRelease().name, "Halvane Dropout Effect");
    EXPECT_EQ (checker->getRelease().version.toString(), "1.2.0");

    checker->primaryClicked();
    EXPECT_EQ (checker->getCard(), Card::downloading);
    ASSERT_TRUE (waitFor (Card::readyToInstall)) << checker->getProblemBody();
    EXPECT_EQ (server.hits (kInstallerPath), 1);
    EXPECT_EQ (checker->getBytesDone(), (int64_t) body.size());

    const juce::File file (checker->getDownloadedFile());
    EXPECT_EQ (file.getFileName(), "HalvaneDropout-1.2.0.tar.gz");
    EXPECT_EQ (file.getParentDirectory().getParentDirectory(), updatesFolder());
    EXPECT_TRUE (contents (file) == body);
    EXPECT_TRUE (launched.empty());

    checker->primaryClicked();
    EXPECT_EQ (checker->getCard(), Card::verifying);
    ASSERT_TRUE (waitFor (Card::installerOpen)) << checker->getProblemBody();
    ASSERT_EQ (launched.size(), 1u);
    EXPECT_EQ (launched[0], file);
    EXPECT_EQ (
        launchedDigests[0].toStdString(),
        listFor (body)["products"]["HalvaneDropout"]["platforms"]["linux-x64"]["sha256"].get<std::string>());

    checker->primaryClicked();
    EXPECT_EQ (checker->getCard(), Card::hidden);
    EXPECT_FALSE (checker->getOverlay()->isVisible());
    EXPECT_TRUE (file.existsAsFile()); // kept until the next download of this product
}

TEST_F (UpdateFlow, EachVerdictShowsItsCard)
{
    const struct
    {
        const char* name;
        const char* current;
        std::function<void (Json&)> list;
        std::function<void (UpdateChecker::Service&)> system;
        Card card;
        const char *title, *body;
    } cases[] = {
        {"same version", "1.2.0", [] (Json&) {}, [] (auto&) {}, Card::upToDate, "", ""},
        {"newer build", "2.0", [] (Json&) {}, [] (auto&) {}, Card::upToDate, "", ""},
        {"not listed", "1.0.0", [] (Json& p) { p["products"].erase ("HalvaneDropout"); }, [] (auto&) {},
         Card::upToDate, "", ""},
        {"no installer for Linux", "1.0.0",
         [] (Json& p) { p["products"]["HalvaneDropout"]["platforms"].erase ("linux-x64"); }, [] (auto&) {},
         Card::problem, "Version 1.2.0 is available",
         "There is no installer for Linux in this update yet. Please get it from the download page."},
        {"Windows without its installer", "1.0.0",
         [] (Json& p) { p["products"]["HalvaneDropout"]["platforms"].erase ("win-x64"); },
         [] (auto& s) { s.platformKey = "win-x64"; }, Card::problem, "Version 1.2.0 is available",
         "There is no installer for Windows in this update yet. Please get it from the download page."},
        {"macOS too old", "1.0.0", [] (Json&) {},
         [] (auto& s)
         {
             s.platformKey = "mac-universal";
             s.osVersion = Version::parse ("11.7");
         },
         Card::problem, "Version 1.2.0 needs a newer macOS",
         "It needs macOS 12.0 or later, and this computer has 11.7. The version you have keeps working."},
        {"macOS version unknown", "1.0.0", [] (Json&) {}, [] (auto& s) { s.platformKey = "mac-universal"; },
         Card::available, "", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        makeChecker (c.current);
        service (c.system);
        auto payload = goodPayload();
        c.list (payload);
        publish (payload);
        checker->checkNow();
        ASSERT_TRUE (pumpUntil ([&] { return checker->getCard() != Card::checking; }));
        EXPECT_EQ (checker->getCard(), c.card);
        if (*c.title != 0)
        {
            EXPECT_EQ (checker->getProblemTitle(), c.title);
            EXPECT_EQ (checker->getProblemBody(), c.body);
        }
    }
}

TEST_F (UpdateFlow, AFailedCheckShowsWhyAndOffersTheHomePage)
{
    const auto tampered = [&]
    {
        auto e = Json::parse (envelope (key, goodPayload().dump()));
        const TestKey other;
        e["signature"] = base64 (sign (other, goodPayload().dump()));
        return e.dump();
    }();

    int closedPort = 0;
    {
        const LocalHttpServer gone;
        closedPort = gone.port();
    }
    LocalHttpServer::Route cutOff{200, envelope (key, goodPayload().dump()), {}};
    cutOff.closeAfter = cutOff.body.size() / 2;
    const auto twice = goodPayload().dump();
    const auto productsAt = twice.find ("\"products\":{") + 12;
    const auto namedTwice =
        twice.substr (0, productsAt) + "\"HalvaneDropout\":{}," + twice.substr (productsAt);

    const auto fetchFailed = [] (const std::string& cause)
    {
        return cause + ". Check your internet connection and try again, or get the latest version from the "
                       "download page.";
    };
    const auto refused = [] (const std::string& reason)
    {
        return "The update information could not be verified (" + reason +
               "), so nothing was downloaded. Please get the latest version from the download page.";
    };

    const struct
    {
        const char* name;
        std::function<void()> setUp;
        std::string body;
        int listRequests;
    } cases[] = {
        {"no server",
         [&] {
             service ([&] (auto& s)
                      { s.listAddress = "http://127.0.0.1:" + juce::String (closedPort) + "/list"; });
         },
         fetchFailed ("No answer from the update server (are you online?)"), 0},
        {"no list",
         [&] {
             server.route ("/updates/manifest.json", {404, "", {}});
         },
         fetchFailed ("The update server answered 404"), 1},
        {"a list cut off part way", [&] { server.route ("/updates/manifest.json", cutOff); },
         fetchFailed ("No answer from the update server (are you online?)"), 1},
        {"a list signed by someone else",
         [&] {
             server.route ("/updates/manifest.json", {200, tampered, {}});
         },
         refused ("the update list's signature does not verify"), 1},
        {"a list that names the product twice",
         [&] {
             server.route ("/updates/manifest.json", {200, envelope (key, namedTwice), {}});
         },
         refused ("unknown update list schema"), 1},
        {"a redirect",
         [&] {
             server.route ("/updates/manifest.json", {301, "", {"Location: " + server.url ("/x")}});
         },
         fetchFailed ("The update server answered 301"), 1},
        {"an address that is not https",
         [&]
         {
             service (
                 [&] (auto& s)
                 {
                     s.listAddress = "http://download.brevmoor.com/updates/manifest.json";
                     s.allowHttpLocal = false;
                 });
         },
         fetchFailed ("The update address is not https"), 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        makeChecker ("1.0.0");
        c.setUp();
        const int before = server.hits ("/updates/manifest.json");
        checker->checkNow();
        ASSERT_TRUE (waitFor (Card::problem));
        EXPECT_EQ (checker->getProblemTitle(), "Couldn't check for updates");
        EXPECT_EQ (checker->getProblemBody(), juce::String (c.body));
        EXPECT_EQ (server.hits ("/updates/manifest.json") - before, c.listRequests);
        EXPECT_EQ (server.hits ("/x"), 0);

        pages.clear();
        checker->primaryClicked();
        EXPECT_EQ (pages, std::vector<juce::String>{"https://www.brevmoor.com/"});
        EXPECT_EQ (checker->getCard(), Card::hidden);
    }
}

TEST_F (UpdateFlow, AnUnparsableBuildVersionStopsBeforeAnyRequest)
{
    makeChecker ("1.0-dev");
    checker->checkNow();
    EXPECT_EQ (checker->getCard(), Card::problem);
    EXPECT_EQ (checker->getProblemTitle(), "Couldn't check for updates");
    EXPECT_EQ (checker->getProblemBody(), "This build's version (1.0-dev) is not a version number.");
    pumpFor (100);
    EXPECT_EQ (server.hits ("/updates/manifest.json"), 0);
}

TEST_F (UpdateFlow, ADownloadThatDoesNotMatchIsDeletedAndNeverOpened)
{
    const auto body = installerBytes();
    publish (listFor (body));
    auto wrong = body;
    wrong[1000] ^= 1;
    serveInstaller (wrong);
    checker->checkNow();
    ASSERT_TRUE (waitFor (Card::available));
    checker->primaryClicked();
    ASSERT_TRUE (waitFor (Card::problem));
    EXPECT_EQ (checker->getProblemTitle(), "The download could not be verified");
    EXPECT_EQ (
        checker->getProblemBody(),
        "It did not match the signed update information, so it was deleted and not opened. Try again, or get "
        "the installer from the download page.");
    EXPECT_TRUE (productFolders().isEmpty());
    EXPECT_TRUE (checker->getDownloadedFile().isEmpty());
    EXPECT_TRUE (launched.empty());

    // After a later failure the release's own page opens.
    checker->primaryClicked();
    EXPECT_EQ (pages, std::vector<juce::String>{"https://www.brevmoor.com/halvane"});
}

TEST_F (UpdateFlow, AFailedDownloadSaysWhyAndLeavesNoFolder)
{
    const struct
    {
        const char* name;
        size_t size, served;
        rlim_t diskFullAfter;
        const char* why;
    } cases[] = {
        {"the reply ends early", 5000, 1000, RLIM_INFINITY,
         "the download stopped part way (1000 of 5000 bytes)"},
        // Smaller than the file's buffer, so only the download's last flush meets the full disk.
        {"the disk fills up", 12000, 12000, 4096, "could not write the download (is the disk full?)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        makeChecker ("1.0.0");
        const auto body = installerBytes (c.size);
        publish (listFor (body));
        checker->checkNow();
        ASSERT_TRUE (waitFor (Card::available));
        serveInstaller (body.substr (0, c.served));
        {
            const FileSizeLimit disk (c.diskFullAfter);
            ASSERT_TRUE (disk.applied);
            checker->primaryClicked();
            ASSERT_TRUE (pumpUntil (
                [&] {
                    return checker->getCard() == Card::problem || checker->getCard() == Card::readyToInstall;
                }));
        }
        EXPECT_EQ (checker->getProblemTitle(), "The download didn't finish");
        EXPECT_EQ (checker->getProblemBody(),
                   "The update could not be downloaded (" + juce::String (c.why) +
                       "). Nothing was installed. Try again, or get the installer from "
                       "the download page.");
        EXPECT_TRUE (productFolders().isEmpty());
        EXPECT_EQ (checker->getRelease().version.toString(), "1.2.0"); // a failed download keeps the offer
    }
}

// The installer's address is judged against the hosts of the list before the job starts; the
// list here came in with local http allowed, the download is judged without it.
TEST_F (UpdateFlow, AnInstallerAddressNotTrustedIsRefusedWithoutTouchingNetworkOrDisk)
{
    reachAvailable (installerBytes());
    service ([] (auto& s) { s.allowHttpLocal = false; });
    checker->primaryClicked();
    ASSERT_TRUE (waitFor (Card::problem));
    EXPECT_EQ (checker->getProblemTitle(), "Download refused");
    EXPECT_EQ (checker->getProblemBody(), "The installer's address is not one we trust.");
    EXPECT_EQ (server.hits (kInstallerPath), 0);
    EXPECT_FALSE (updatesFolder().exists());
    EXPECT_EQ (checker->getRelease().version.toString(), "1.2.0");
}

TEST_F (UpdateFlow, AnInstallerChangedOnDiskIsDeletedInsteadOfOpened)
{
    reachAvailable (installerBytes());
    checker->primaryClicked();
    ASSERT_TRUE (waitFor (Card::readyToInstall));
    const juce::File file (checker->getDownloadedFile());
    file.appendText ("tampered");

    checker->primaryClicked();
    ASSERT_TRUE (waitFor (Card::problem));
    EXPECT_EQ (checker->getProblemTitle(), "The download could not be verified");
    EXPECT_FALSE (file.getParentDirectory().exists());
    EXPECT_TRUE (checker->getDownloadedFile().isEmpty());
    EXPECT_TRUE (launched.empty());
}

TEST_F (UpdateFlow, AnInstallerThatWouldNotOpenStaysOnDisk)
{
    launchError = "Linux would not open the download folder";
    reachAvailable (installerBytes());
    checker->primaryClicked();
    ASSERT_TRUE (waitFor (Card::readyToInstall));
    const auto path = checker->getDownloadedFile();
    checker->primaryClicked();
    ASSERT_TRUE (waitFor (Card::problem));
    EXPECT_EQ (checker->getProblemTitle(), "The installer didn't open");
    EXPECT_EQ (checker->getProblemBody(),
               "Linux would not open the download folder. It is saved at " + path +
                   " -- you can open it from there, or get it from the download page.");
    EXPECT_TRUE (juce::File (path).existsAsFile());
}

TEST_F (UpdateFlow, ANewDownloadClearsEveryEarlierFolderOfTheProduct)
{
    const auto earlier = makeDownloadFolder ("HalvaneDropout");
    earlier.getChildFile ("HalvaneDropout-1.1.0.tar.gz").replaceWithText ("verified last week");
    const auto other = makeDownloadFolder ("OtherProduct");

    reachAvailable (installerBytes());
    checker->primaryClicked();
    ASSERT_TRUE (waitFor (Card::readyToInstall));
    EXPECT_FALSE (earlier.exists());
    EXPECT_TRUE (other.isDirectory());
    EXPECT_EQ (productFolders().size(), 1);
}

// Two windows of the plug-in download at once: each clean-up leaves alone the other's download
// in progress and, later, its verified installer.
TEST_F (UpdateFlow, TwoCheckersDownloadingAtOnceBothEndVerified)
{
    const auto body = installerBytes (300000);
    publish (listFor (body));
    serveInstaller (body, 65536 + 100);
    juce::Component secondWindow;
    secondWindow.setSize (960, 600);
    auto second = checkerOn (secondWindow);
    checker->checkNow();
    second->checkNow();
    ASSERT_TRUE (waitFor (Card::available));
    ASSERT_TRUE (waitFor (*second, Card::available));

    // The first download is held part way; the second cleans up and then waits for the server.
    checker->primaryClicked();
    ASSERT_TRUE (pumpUntil ([&] { return server.stalled(); }));
    const auto first = productFolders();
    ASSERT_EQ (first.size(), 1);
    second->primaryClicked();
    EXPECT_TRUE (pumpUntil ([&] { return productFolders().size() == 2; }, 5000))
        << "the second cleared the first";
    server.release();
    ASSERT_TRUE (waitFor (Card::readyToInstall)) << checker->getProblemBody();
    ASSERT_TRUE (waitFor (*second, Card::readyToInstall)) << second->getProblemBody();
    EXPECT_NE (checker->getDownloadedFile(), second->getDownloadedFile());
    EXPECT_TRUE (contents (juce::File (checker->getDownloadedFile())) == body);
    EXPECT_TRUE (contents (juce::File (second->getDownloadedFile())) == body);

    // The second downloads again: its own earlier folder goes, the first's verified installer
    // stays and opens.
    const juce::File secondsEarlier (second->getDownloadedFile());
    second->checkNow();
    ASSERT_TRUE (waitFor (*second, Card::available));
    second->primaryClicked();
    ASSERT_TRUE (waitFor (*second, Card::readyToInstall)) << second->getProblemBody();
    EXPECT_FALSE (secondsEarlier.exists());
    EXPECT_EQ (productFolders().size(), 2);
    checker->primaryClicked();
    ASSERT_TRUE (waitFor (Card::installerOpen)) << checker->getProblemBody();
    ASSERT_EQ (launched.size(), 1u);
    EXPECT_EQ (launched[0].getParentDirectory(), first[0]);
}

// Another instance may run in another process, such as a second host: a folder it uses is left
// alone until that process is gone.
TEST_F (UpdateFlow, AFolderInUseByAnotherProcessSurvivesTheCleanUp)
{
    juce::ChildProcess other;
    ASSERT_TRUE (
        other.start ({juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
                      "--hold-download-folder", "HalvaneDropout"},
                     juce::ChildProcess::wantStdOut));
    // One byte at a time: a read waits until its whole buffer is filled.
    std::string said;
    for (char c = 0; c != '\n' && other.readProcessOutput (&c, 1) == 1;)
        said += c;
    const juce::File held (juce::String (said).trim());
    ASSERT_TRUE (held.isAChildOf (updatesFolder())) << said;
    ASSERT_TRUE (held.isDirectory());

    reachAvailable (installerBytes());
    checker->primaryClicked();
    ASSERT_TRUE (waitFor (Card::readyToInstall)) << checker->getProblemBody();
    EXPECT_TRUE (held.isDirectory());
    EXPECT_EQ (productFolders().size(), 2);

    // Its mark goes with the process, however it ends.
    EXPECT_TRUE (other.kill());
    EXPECT_TRUE (other.waitForProcessToFinish (5000));
    checker->checkNow();
    ASSERT_TRUE (waitFor (Card::available));
    checker->primaryClicked();
    ASSERT_TRUE (waitFor (Card::readyToInstall)) << checker->getProblemBody();
    EXPECT_FALSE (held.exists());
    EXPECT_EQ (productFolders().size(), 1);
}

TEST_F (UpdateFlow, CancelDuringACheckStopsItAndNothingLaterChangesTheCard)
{
    LocalHttpServer::Route slow{200, envelope (key, goodPayload().dump()), {}};
    slow.stallAfter = 10;
    server.route ("/updates/manifest.json", slow);

    checker->checkNow();
    ASSERT_TRUE (pumpUntil ([&] { return server.stalled(); }));
    checker->checkNow(); // a busy card only comes back to the front
    EXPECT_EQ (checker->getCard(), Card::checking);

    checker->getOverlay()->secondaryButton.triggerClick();
    ASSERT_TRUE (waitFor (Card::hidden));
    server.release();
    pumpFor (300);
    EXPECT_EQ (checker->getCard(), Card::hidden);
    EXPECT_EQ (server.hits ("/updates/manifest.json"), 1);
}

TEST_F (UpdateFlow, CancelDuringADownloadDropsItsFolderAndItsLateProgress)
{
    // Three whole reads arrive before the hold, so at least one progress post is still queued
    // when the job stops.
    ASSERT_NO_FATAL_FAILURE (startStalledDownload (3 * 65536 + 100));
    EXPECT_EQ (productFolders().size(), 1);

    checker->dismiss();
    EXPECT_EQ (checker->getCard(), Card::hidden);
    // The worker deletes its folder on its way out.
    ASSERT_TRUE (workersEndWithin (5000));
    EXPECT_TRUE (productFolders().isEmpty());
    pumpFor (300);
    EXPECT_EQ (checker->getBytesDone(), 0);
    EXPECT_EQ (checker->getCard(), Card::hidden);
}

TEST_F (UpdateFlow, ACheckWhileDownloadingOnlyBringsTheCardBack)
{
    ASSERT_NO_FATAL_FAILURE (startStalledDownload (65536 + 100));
    const int listRequests = server.hits ("/updates/manifest.json");
    checker->getOverlay()->setVisible (false);
    juce::Component laterChild;
    window.addAndMakeVisible (laterChild);

    checker->checkNow();
    EXPECT_EQ (checker->getCard(), Card::downloading);
    EXPECT_TRUE (checker->getOverlay()->isVisible());
    EXPECT_EQ (window.getIndexOfChildComponent (checker->getOverlay()), window.getNumChildComponents() - 1);
    pumpFor (200);
    EXPECT_EQ (checker->getCard(), Card::downloading);
    EXPECT_EQ (server.hits ("/updates/manifest.json"), listRequests);
    EXPECT_EQ (server.hits (kInstallerPath), 1);
    checker->dismiss();
}

TEST_F (UpdateFlow, ClosingTheWindowDuringADownloadStopsTheWorkerAndLeavesNoPartialFile)
{
    ASSERT_NO_FATAL_FAILURE (startStalledDownload (2 * 65536 + 100));

    checker.reset();
    EXPECT_EQ (window.getNumChildComponents(), 0);
    ASSERT_TRUE (workersEndWithin (5000));
    EXPECT_TRUE (productFolders().isEmpty());
    pumpFor (300); // the progress it posted finds no checker
    EXPECT_TRUE (productFolders().isEmpty());
}

TEST_F (UpdateFlow, TheCardsFollowTheWindowsSize)
{
    checker->checkNow();
    window.setSize (500, 420);
    EXPECT_EQ (checker->getOverlay()->getBounds(), juce::Rectangle<int> (0, 0, 500, 420));
    window.setTopLeftPosition (30, 40);
    EXPECT_EQ (checker->getOverlay()->getBounds(), juce::Rectangle<int> (0, 0, 500, 420));
    checker->dismiss();
}

// What another user may have put into the updates folder before it was made private: a link
// goes without what it points to, and a folder of theirs is left alone, since its owner can still
// change what is inside while a clean-up walks it.
TEST_F (UpdateFlow, TheCleanUpNeverFollowsALinkAndLeavesAnotherUsersFolder)
{
    ASSERT_TRUE (ensurePrivateFolder (updatesFolder()));
    const auto elsewhere = updatesFolder().getSiblingFile ("Elsewhere");
    const auto work = elsewhere.getChildFile ("notes.txt");
    ASSERT_TRUE (work.create());
    const auto link = updatesFolder().getChildFile ("HalvaneDropout-link");
    ASSERT_TRUE (elsewhere.createSymbolicLink (link, false));
    const auto theirs = updatesFolder().getChildFile ("HalvaneDropout-theirs");
    ASSERT_TRUE (theirs.getChildFile ("file").create());
    const bool madeTheirs = ::chown (theirs.getFullPathName().toRawUTF8(), 65534, 65534) == 0;

    reachAvailable (installerBytes());
    checker->primaryClicked();
    ASSERT_TRUE (waitFor (Card::readyToInstall)) << checker->getProblemBody();
    EXPECT_FALSE (link.existsAsFile() || link.isSymbolicLink());
    EXPECT_TRUE (work.existsAsFile());
    if (madeTheirs)
    {
        EXPECT_TRUE (theirs.getChildFile ("file").existsAsFile());
    }
    else
    {
        EXPECT_NE (::geteuid(), 0u) << "only a user other than root may be unable to give it away";
    }
    elsewhere.deleteRecursively();
}

TEST_F (UpdateFlow, ALinkInPlaceOfTheUpdatesFolderIsNeitherCleanedNorWrittenThrough)
{
    // In a shared temporary folder another user can put a link there before the first download.
    const auto elsewhere = updatesFolder().getSiblingFile ("Elsewhere");
    const auto work = elsewhere.getChildFile ("HalvaneDropout-work").getChildFile ("notes.txt");
    ASSERT_TRUE (work.create());
    ASSERT_TRUE (elsewhere.createSymbolicLink (updatesFolder(), false));

    reachAvailable (installerBytes());
    checker->primaryClicked();
    ASSERT_TRUE (pumpUntil (
        [&] { return checker->getCard() == Card::problem || checker->getCard() == Card::readyToInstall; }));
    EXPECT_EQ (checker->getCard(), Card::problem);
    EXPECT_EQ (checker->getProblemBody(),
               "The update could not be downloaded (could not write to " + updatesFolder().getFullPathName() +
                   "). Nothing was installed. Try again, or get the installer from the download page.");
    EXPECT_TRUE (work.existsAsFile());
    EXPECT_EQ (elsewhere.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    EXPECT_EQ (server.hits (kInstallerPath), 0);
    elsewhere.deleteRecursively();
}
