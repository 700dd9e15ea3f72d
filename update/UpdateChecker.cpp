#include "update/UpdateChecker.h"

#include "update/Connection.h"
#include "update/DownloadFolder.h"
#include "update/Platform.h"
#include "update/UpdateJob.h"
#include "update/UpdateOverlay.h"
#include "update/UpdateSettings.h"

#include <sodium.h>

namespace brevmoor::update
{
namespace
{
constexpr size_t kMaxListBytes = 1048576;
constexpr juce::uint32 kProgressIntervalMs = 80;

const char* const kCheckFailedTitle = "Couldn't check for updates";

bool isBusy (UpdateChecker::Card card)
{
    return card == UpdateChecker::Card::checking || card == UpdateChecker::Card::downloading ||
           card == UpdateChecker::Card::verifying;
}

/** A stopped job gives up hashing: an installer of a few GiB takes a while. */
bool matchesInstaller (const juce::File& file, const Installer& installer, const UpdateChecker::Job& job)
{
    return file.existsAsFile() && file.getSize() == installer.size &&
           sha256Of (file, [&job] { return job.isAbandoned(); }) == installer.sha256.toLowerCase();
}
} // namespace

UpdateChecker::Service UpdateChecker::Service::standard()
{
    Service s;
    s.listAddress = updateListAddress();
    s.publicKey = kUpdatePublicKey;
    s.allowHttpLocal = false;
    s.platformKey = thisPlatformKey();
    s.osVersion = thisOsVersion();
    s.homePage = makerHomePage();
    return s;
}

UpdateChecker::Desktop UpdateChecker::Desktop::standard()
{
    Desktop d;
    d.launchInstaller = [] (const juce::File& file) { return update::launchInstaller (file); };
    d.openPage = [] (const juce::String& url) { openWebPage (url); };
    return d;
}

UpdateChecker::UpdateChecker (const juce::String& productId, const juce::String& version,
                              juce::Component& parentToCover, juce::LookAndFeel* lookAndFeelToUse)
    : productKey (productId)
    , currentVersion (version)
    , parent (parentToCover)
    , lookAndFeel (lookAndFeelToUse)
    , service (Service::standard())
    , desktop (Desktop::standard())
{
    self = this;
    parent.addComponentListener (this);
}

UpdateChecker::~UpdateChecker()
{
    stopJob();
    parent.removeComponentListener (this);
    if (overlay != nullptr)
        parent.removeChildComponent (overlay.get());
}

//==============================================================================
void UpdateChecker::checkNow()
{
    if (isBusy (card))
    {
        showCard();
        return;
    }

    const auto current = Version::parse (currentVersion);
    if (!current)
    {
        showProblem (kCheckFailedTitle,
                     "This build's version (" + currentVersion + ") is not a version number.");
        return;
    }

    release = {};
    allowedHosts.clear();
    downloadedFile.clear();
    installerFolder.reset();
    card = Card::checking;
    showCard();

    startJob (
        [s = service, key = productKey, version = *current] (Job& j)
        {
            // The error is the whole cause ("no answer from the update server (are you online?)",
            // "the update server answered 404"), so the card says it once, as its first sentence.
            const auto fetchFailed = [&] (const juce::String& error)
            {
                post (j,
                      [error] (UpdateChecker& c)
                      {
                          c.showProblem (
                              kCheckFailedTitle,
                              error.substring (0, 1).toUpperCase() + error.substring (1) +
                                  ". Check your internet connection and try again, or get the latest "
                                  "version from the download page.");
                      });
            };

            // Checked before the request, so a refused address is never contacted.
            if (!urlAllowedForManifest (s.listAddress, s.allowHttpLocal))
            {
                fetchFailed ("the update address is not https");
                return;
            }

            const auto got = j.connection.get (s.listAddress, kMaxListBytes);
            if (j.connection.isCancelled())
                return;
            if (!got.succeeded())
            {
                fetchFailed (got.error);
                return;
            }

            const auto opened = openManifest (
                std::string_view (static_cast<const char*> (got.body.getData()), got.body.getSize()),
                s.publicKey, s.allowHttpLocal);
            if (opened.refusal != Refusal::accepted)
            {
                post (j,
                      [reason = opened.reason] (UpdateChecker& c)
                      {
                          c.showProblem (kCheckFailedTitle, "The update information could not be verified (" +
                                                                reason +
                                                                "), so nothing was downloaded. Please get "
                                                                "the latest version from the download "
                                                                "page.");
                      });
                return;
            }

            auto verdict = evaluate (opened.manifest, key, version, s.platformKey, s.osVersion);
            post (j,
                  [verdict = std::move (verdict), hosts = opened.manifest.allowedHosts, s] (UpdateChecker& c)
                  {
                      c.allowedHosts = hosts;
                      c.checked (verdict, s.platformKey, s.osVersion);
                  });
        });
}

void UpdateChecker::checked (const Verdict& verdict, const juce::String& platformKey,
                             const std::optional<Version>& osVersion)
{
    release = verdict.release;
    installer = verdict.installer;
    const auto os = platformName (platformKey);
    const auto ver = release.version.toString();

    switch (verdict.kind)
    {
        case Verdict::available:
            card = Card::available;
            break;
        case Verdict::noInstaller:
            problemTitle = "Version " + ver + " is available";
            problemBody = "There is no installer for " + os +
                          " in this update yet. Please get it from the download page.";
            card = Card::problem;
            break;
        case Verdict::systemTooOld:
            problemTitle = "Version " + ver + " needs a newer " + os;
            problemBody = "It needs " + os + " " + installer.min_os + " or later";
            if (osVersion)
                problemBody << ", and this computer has " << osVersion->toString();
            problemBody << ". The version you have keeps working.";
            card = Card::problem;
            break;
        case Verdict::upToDate:
        case Verdict::notListed:
            card = Card::upToDate;
            break;
    }
    showCard();
}

//==============================================================================
void UpdateChecker::startDownload()
{
    const bool urlOk = urlAllowed (installer.url, allowedHosts, service.allowHttpLocal);
    progress = 0.0;
    bytesDone = 0;
    card = Card::downloading;
    showCard();

    startJob (
        [inst = installer, key = productKey, version = release.version, platform = service.platformKey,
         urlOk] (Job& j)
        {
            if (!urlOk)
            {
                post (j,
                      [] (UpdateChecker& c) {
                          c.showProblem ("Download refused", "The installer's address is not one we trust.");
                      });
                return;
            }

            const auto failed = [&j] (const juce::String& error)
            {
                post (j,
                      [error] (UpdateChecker& c)
                      {
                          c.showProblem ("The download didn't finish",
                                         "The update could not be downloaded (" + error +
                                             "). Nothing was installed. Try again, or get the installer from "
                                             "the download page.");
                      });
            };

            // Nothing is deleted from, or kept in, a folder that someone else could have put there.
            const auto updates = updatesFolder();
            if (!ensurePrivateFolder (updates))
            {
                failed ("could not write to " + updates.getFullPathName());
                return;
            }

            // A stopped job cleans nothing: it may run on long after a newer job began.
            if (j.isAbandoned())
                return;

            // Earlier downloads of this product go first, verified or not, but none that a live
            // job of this or another instance still uses.
            DownloadFolder::removeUnused (key);

            const auto folder = DownloadFolder::make (key);
            const auto file = folder->getFolder().getChildFile (installerFileName (key, version, platform));

            auto lastProgressPost = juce::Time::getMillisecondCounter() - 1000;
            const auto reportProgress = [&] (int64_t bytes)
            {
                if (j.isAbandoned())
                    return false;
                const auto now = juce::Time::getMillisecondCounter();
                if ((juce::uint32) (now - lastProgressPost) >= kProgressIntervalMs || bytes == inst.size)
                {
                    lastProgressPost = now;
                    post (j,
                          [bytes, size = inst.size] (UpdateChecker& c)
                          {
                              c.bytesDone = bytes;
                              c.progress = size < 1 ? 0.0 : (double) bytes / (double) size;
                              if (c.overlay != nullptr)
                                  c.overlay->refreshProgress();
                          });
                }
                return true;
            };

            const auto got = j.connection.download (inst.url, file, inst.size, reportProgress);
            if (j.connection.isCancelled())
            {
                folder->remove();
                return;
            }
            if (!got.succeeded())
            {
                folder->remove();
                failed (got.error);
                return;
            }

            post (j,
                  [] (UpdateChecker& c)
                  {
                      c.card = Card::verifying;
                      c.showCard();
                  });
            if (matchesInstaller (file, inst, j))
            {
                post (j,
                      [path = file.getFullPathName(), folder] (UpdateChecker& c)
                      {
                          c.downloadedFile = path;
                          c.installerFolder = folder;
                          c.card = Card::readyToInstall;
                          c.showCard();
                      });
            }
            else
            {
                folder->remove();
                post (j, [] (UpdateChecker& c) { c.hashRefused(); });
            }
        });
}

void UpdateChecker::openInstaller()
{
    card = Card::verifying;
    showCard();

    startJob (
        [file = juce::File (downloadedFile), inst = installer] (Job& j)
        {
            const bool ok = matchesInstaller (file, inst, j);
            post (j, [ok, file] (UpdateChecker& c) { c.installerChecked (ok, file); });
        });
}

void UpdateChecker::installerChecked (bool ok, const juce::File& file)
{
    if (!ok)
    {
        if (installerFolder != nullptr)
            installerFolder->remove();
        installerFolder.reset();
        downloadedFile.clear();
        hashRefused();
        return;
    }

    if (const auto error = desktop.launchInstaller (file); error.isNotEmpty())
    {
        problemTitle = "The installer didn't open";
        problemBody = error + ". It is saved at " + file.getFullPathName() +
                      " -- you can open it from there, or get it from the download page.";
        card = Card::problem;
    }
    else
    {
        card = Card::installerOpen;
    }
    showCard();
}

void UpdateChecker::hashRefused()
{
    showProblem (
        "The download could not be verified",
        "It did not match the signed update information, so it was deleted and not opened. Try again, or "
        "get the installer from the download page.");
}

void UpdateChecker::openDownloadPage()
{
    desktop.openPage (release.page.startsWith ("https://") ? release.page : service.homePage);
}

void UpdateChecker::showProblem (const juce::String& title, const juce::String& body)
{
    problemTitle = title;
    problemBody = body;
    card = Card::problem;
    showCard();
}

//==============================================================================
void UpdateChecker::primaryClicked()
{
    switch (card)
    {
        case Card::available:
            startDownload();
            break;
        case Card::readyToInstall:
            openInstaller();
            break;
        case Card::problem:
            openDownloadPage();
            dismiss();
            break;
        case Card::hidden:
        case Card::checking:
        case Card::upToDate:
        case Card::downloading:
        case Card::verifying:
        case Card::installerOpen:
            dismiss();
            break;
    }
}

void UpdateChecker::dismiss()
{
    if (isBusy (card))
        stopJob();
    card = Card::hidden;
    if (overlay != nullptr)
        overlay->setVisible (false);
}

//==============================================================================
void UpdateChecker::showCard()
{
    if (overlay == nullptr)
    {
        overlay = std::make_unique<Overlay> (*this);
        if (lookAndFeel != nullptr)
            overlay->setLookAndFeel (lookAndFeel);
    }

    if (card == Card::hidden)
    {
        overlay->setVisible (false);
        return;
    }

    if (overlay->getParentComponent() != &parent)
        parent.addChildComponent (overlay.get());

    overlay->setBounds (parent.getLocalBounds());
    overlay->setVisible (true);
    overlay->toFront (false);
    overlay->configure();
}

void UpdateChecker::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    if (wasResized && overlay != nullptr)
        overlay->setBounds (parent.getLocalBounds());
}

//==============================================================================
void UpdateChecker::startJob (std::function<void (Job&)> work)
{
    stopJob();
    ++generation;
    job = std::make_shared<Job> (std::move (work), generation, self, service.timeoutMs);
    Job::start (job);
}

void UpdateChecker::stopJob()
{
    if (job == nullptr)
        return;

    // The job goes on alone until its connection gives up; what it posted before is dropped
    // because the generation moves on.
    Job::abandon (job);
    job.reset();
    ++generation;
}

void UpdateChecker::post (Job& j, std::function<void (UpdateChecker&)> fn)
{
    j.post (std::move (fn));
}

bool UpdateChecker::urlAllowedForManifest (const juce::String& url, bool allowHttpLocal)
{
    return urlAllowed (url, juce::StringArray (juce::URL (url).getDomain().toLowerCase()), allowHttpLocal);
}

//==============================================================================
juce::File updatesFolder()
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Brevmoor Updates");
}

juce::File makeDownloadFolder (const juce::String& productKey)
{
    const auto updates = updatesFolder();
    updates.createDirectory();
    juce::Random random;
    const auto name = productKey + "-" + juce::String::toHexString ((juce::uint64) random.nextInt64());
    const auto folder = updates.getNonexistentChildFile (name, {}, false);
    folder.createDirectory();
    return folder;
}

juce::String installerFileName (const juce::String& productKey, const Version& version,
                                const juce::String& platformKey)
{
    return productKey + "-" + version.toString() + installerSuffix (platformKey);
}

juce::String sha256Of (const juce::File& file, const std::function<bool()>& shouldStop)
{
    juce::FileInputStream in (file);
    if (!in.openedOk() || sodium_init() < 0)
        return {};

    crypto_hash_sha256_state state;
    crypto_hash_sha256_init (&state);
    juce::HeapBlock<unsigned char> buffer (65536);
    for (;;)
    {
        if ((shouldStop && shouldStop()) || juce::Thread::currentThreadShouldExit())
            return {};
        const int n = in.read (buffer.get(), 65536);
        if (n <= 0)
            break;
        crypto_hash_sha256_update (&state, buffer.get(), (unsigned long long) n);
    }
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final (&state, digest);

    char hex[2 * crypto_hash_sha256_BYTES + 1];
    sodium_bin2hex (hex, sizeof (hex), digest, sizeof (digest));
    return hex;
}
} // namespace brevmoor::update
