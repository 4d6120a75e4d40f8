#pragma once
// Repair of the product folder of a plug-in that runs in an application sandbox.
//
// Inside a sandbox the process's data folder is the sandbox's own, so the product folder found there
// (P) is new and empty while the user's presets stay in the product folder of the real data folder
// (O). The repair turns P into a relative symbolic link to O, after moving a P of its own aside under
// a backup name no other file has, so that both places show the same presets.
//
// Nothing is repaired unless a sandbox is positively detected: without one there is no layout and
// `isPresetsDirectoryRepairable` answers false. O is linked to only when it is a real folder (not a
// link) owned by this user inside the home folder; links are never followed, P is only ever moved
// after the user agreed (the session asks first), and a P that is a link elsewhere is left alone.
#include <QString>

#include <optional>

class IFUserDefaults;

class RepairOrvellePresets {
public:
    // The folders of one sandbox.
    struct Layout {
        QString home;           // the user's real home folder
        QString productFolder;  // P: the product folder inside the sandbox
        QString outsideFolder;  // O: the product folder of the real data folder
        // The link's destination, relative to P's folder.
        QString linkDestination() const;
        QString backupName() const;
        QString presetsFile() const;  // P's "BorderPresets.plist"

        // The layout of a sandbox whose data folder is `sandboxDataFolder`, the real data folder being
        // `realDataFolder`; both inside `home`.
        static Layout make(const QString& home, const QString& sandboxDataFolder, const QString& realDataFolder);
    };

    static constexpr const char* kBackupFolderName = "Orvelle_Backup";

    // The running process's sandbox, when it is positively detected: a Flatpak sandbox (its info file
    // and application identifier present) whose data folder is the application's own under the home
    // folder. None otherwise.
    static std::optional<Layout> detectedLayout();

    // P exists (a link counts, whatever it leads to).
    static bool isPresetsDirectoryPresent(const Layout& layout);
    // A sandbox was detected and O is a real folder of this user's inside the home folder.
    static bool isPresetsDirectoryRepairable(const std::optional<Layout>& layout);
    // Nothing needs doing: P is already the link to O and O holds the presets file, or there is no O.
    static bool hasCorrectPresetsDirectory(const Layout& layout);
    // Makes P the link to O, moving a real P aside first. True when P now leads to O or there is no O
    // to link to; false when anything failed or P is a link elsewhere.
    static bool repairOrvelleApplicationSupport(const Layout& layout);

    // What the session's repair worker found.
    enum class WorkerOutcome {
        Settled,     // already right: recorded
        AskUser,     // P is a folder of its own: the user decides
        Repaired,    // linked at once: recorded; the frame presets are to be read again
        Failed,      // nothing recorded; the next session tries again
    };
    // The worker's folder work for a layout judged repairable, recording nothing: Settled and Repaired
    // are to be recorded with `recordDone`.
    static WorkerOutcome examineAndRepair(const Layout& layout);
    // `examineAndRepair`, recording "DoneSandBoxFix" at once when the matter is settled.
    static WorkerOutcome runWorkerStep(const Layout& layout, IFUserDefaults& defaults);
    // Records "DoneSandBoxFix" (no question at later starts) and writes the preferences back.
    static void recordDone(IFUserDefaults& defaults);
    // The user's answer to the repair question: 1 Repair, -1 Ignore, 0 Cancel. True when the folder
    // was repaired (the frame presets are to be read again).
    static bool answerRepairQuestion(int returnCode, const Layout& layout, IFUserDefaults& defaults);

private:
    static bool isOwnFolderInsideHome(const QString& path, const QString& home);
    static bool isLinkToOutside(const Layout& layout);
};
