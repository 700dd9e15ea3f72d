#pragma once

#include "update/Connection.h"
#include "update/UpdateList.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

namespace brevmoor::update
{
class DownloadFolder;

/** Finds, downloads, verifies and opens a newer installer of the plug-in, on request only.
    A state machine on the message thread whose states are cards over the parent window; the slow
    work runs on a worker thread, one for the current job, whose results come back only while the
    checker exists and the job is still current. A stopped job is never waited for: it is left to
    end on its own. Owned by the editor for the editor's whole life. */
class UpdateChecker : public juce::ComponentListener
{
public:
    /** The card shown over the parent; `checking`, `downloading` and `verifying` are busy. */
    enum class Card
    {
        hidden = 0,
        checking = 1,
        upToDate = 2,
        available = 3,
        downloading = 4,
        verifying = 5,
        readyToInstall = 6,
        installerOpen = 7,
        problem = 8
    };

    /** Where a check looks and what it compares with. `standard()` is the build's settings and
        this system; tests point it at a server of their own. */
    struct Service
    {
        juce::String listAddress;
        PublicKey publicKey{};
        /** Lets the list and installers be http on 127.0.0.1 or localhost; never in the product. */
        bool allowHttpLocal = false;
        juce::String platformKey;
        std::optional<Version> osVersion;
        juce::String homePage;
        /** The connection's time-out (Connection), which bounds how long a stopped job goes on. */
        int timeoutMs = Connection::defaultTimeoutMs;

        static Service standard();
    };

    /** What the checker hands to the system: the verified installer and web pages. */
    struct Desktop
    {
        /** Returns an error text for the user, empty on success. */
        std::function<juce::String (const juce::File&)> launchInstaller;
        std::function<void (const juce::String& url)> openPage;

        static Desktop standard();
    };

    class Overlay;
    class Job;

    /** `parent` is the window the cards cover; a null `lookAndFeel` lets the cards inherit the
        parent's. Starts nothing and makes no overlay. */
    UpdateChecker (const juce::String& productId, const juce::String& version, juce::Component& parent,
                   juce::LookAndFeel* lookAndFeel);
    /** Stops a running worker without waiting for it and takes the cards off the parent. */
    ~UpdateChecker() override;

    /** Starts a check of the signed update list, or brings a busy card back to the front. */
    void checkNow();
    /** The card's primary button. */
    void primaryClicked();
    /** The card's secondary button and Escape: stops a running job and hides the card. */
    void dismiss();

    /** Replaces the service; takes effect with the next job. */
    void useService (Service newService) { service = std::move (newService); }
    /** Replaces the hand-off to the system. */
    void useDesktop (Desktop newDesktop) { desktop = std::move (newDesktop); }

    Card getCard() const { return card; }
    const Release& getRelease() const { return release; }
    const juce::String& getProblemTitle() const { return problemTitle; }
    const juce::String& getProblemBody() const { return problemBody; }
    /** Bytes of the current download received so far. */
    int64_t getBytesDone() const { return bytesDone; }
    /** Full path of the verified installer; empty otherwise. */
    const juce::String& getDownloadedFile() const { return downloadedFile; }
    /** The card view, made on the first card shown; null before. */
    Overlay* getOverlay() const { return overlay.get(); }

    /** The list's own address must be https on port 443 (or none) and pass the character rules
        of `urlAllowed`, with its host as the only allowed one. */
    static bool urlAllowedForManifest (const juce::String& url, bool allowHttpLocal);

    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;

private:
    void showCard();
    void startJob (std::function<void (Job&)> work);
    void stopJob();
    static void post (Job& job, std::function<void (UpdateChecker&)> fn);
    void checked (const Verdict& verdict, const juce::String& platformKey,
                  const std::optional<Version>& osVersion);
    void startDownload();
    void openInstaller();
    void installerChecked (bool ok, const juce::File& file);
    void openDownloadPage();
    void hashRefused();
    void showProblem (const juce::String& title, const juce::String& body);

    juce::String productKey;
    juce::String currentVersion;
    juce::Component& parent;
    juce::LookAndFeel* lookAndFeel = nullptr;
    Card card = Card::hidden;
    Release release;
    Installer installer;
    juce::StringArray allowedHosts;
    juce::String downloadedFile;
    /** The folder of `downloadedFile`, marked in use while the checker holds it. */
    std::shared_ptr<DownloadFolder> installerFolder;
    double progress = 0.0;
    int64_t bytesDone = 0;
    juce::String problemTitle, problemBody;
    std::unique_ptr<Overlay> overlay;
    std::shared_ptr<Job> job;
    int generation = 0;

    Service service;
    Desktop desktop;
    juce::WeakReference<UpdateChecker> self;

    JUCE_DECLARE_WEAK_REFERENCEABLE (UpdateChecker)
    JUCE_DECLARE_NON_COPYABLE (UpdateChecker)
};

/** "Brevmoor Updates" in the system's temporary folder. */
juce::File updatesFolder();

/** A new, empty folder for one download: `productKey` + "-" + random hexadecimal digits in the
    updates folder (made if missing), or the framework's next free variant of that name. */
juce::File makeDownloadFolder (const juce::String& productKey);

/** E.g. "HalvaneDropout-1.2.0.pkg" (macOS), "HalvaneDropout-1.2.0-Setup.exe" (Windows). */
juce::String installerFileName (const juce::String& productKey, const Version& version,
                                const juce::String& platformKey);

/** The SHA-256 digest of the file's content, read in pieces, as 64 lower-case hexadecimal digits;
    empty when the file cannot be read, or when meanwhile `shouldStop` gives true or the calling
    framework thread is asked to exit. */
juce::String sha256Of (const juce::File& file, const std::function<bool()>& shouldStop = {});
} // namespace brevmoor::update
