// The plug-in applets: programs in the "PlugIns" folder beside Pallix that add a popup
// each to the Logger menu. An applet program <name> describes its popup in the manifest
// <name>.strings beside it, lines "<id>=<text>" with the string ids below, which Pallix
// reads without running the program. Choosing an item starts the program with the
// item's switch.
#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <map>
#include <optional>

class QMenu;
class QMenuBar;

namespace pallix {

struct AppletEntry {
    // The program's file name in the PlugIns folder, without the folder.
    QString fileName;
    // Its command-line switch; may be empty.
    QString switches;
};

class AppletHost : public QObject {
    Q_OBJECT

  public:
    using MessageHook = std::function<void(const QString&)>;

    static constexpr int kTableSize = 256;
    static constexpr int kFirstAppletId = 0xA600;
    static constexpr int kLastAppletId = kFirstAppletId + kTableSize - 1;

    // The manifest's string ids, and the most of each string that is used.
    static constexpr int kIdentificationString = 50000;
    static constexpr int kTitleString = 50001;
    static constexpr int kCountString = 50002;
    static constexpr int kFirstItemString = 50003;
    static constexpr int kStringLength = 49;

    static constexpr char kIdentification[] = "Pallix Information";
    static constexpr char kPlugInsFolder[] = "PlugIns";
    static constexpr char kManifestSuffix[] = ".strings";
    static constexpr char kLoggerMenuTitle[] = "L&ogger";
    static constexpr char kGetStatusItem[] = "Get Status...";
    static constexpr char kNoInsertLocation[] =
        "Internal Error: Couldn't find insert location for dyamic applet menu.";
    static constexpr char kResourcesNotFound[] = "Resources not found in applet: %s";
    static constexpr char kInvalidResources[] = "Invalid resources in plugin applet: %s";

    // Applets of the PlugIns folder in appFolder (a folder ending in a separator).
    explicit AppletHost(QString appFolder = GetAppFolder(), QObject* parent = nullptr);

    // The folder holding the program, with a trailing separator; the current folder when
    // the program's path cannot be had.
    static QString GetAppFolder();

    // Appends one popup per applet to the end of the menu bar's Logger menu and fills the
    // table again from its start; false, after a message, when the menu has no Logger
    // menu with a Get Status item.
    bool BuildAppletMenu(QMenuBar* menuBar);

    // Starts entry k with its switch in the PlugIns folder, not waiting for it. A start
    // that fails shows why unless quiet; false then.
    bool RunApplet(int k, bool quiet = false);

    // The entries the last build filled, their menu texts, and the table itself.
    int GetCount() const { return count_; }
    QString GetMenuText(int k) const;
    const AppletEntry& GetEntry(int k) const;

    // Where messages go instead of a message box (tests).
    void SetMessageHook(MessageHook hook) { hook_ = std::move(hook); }

    // The strings of an applet program's manifest by id, empty ones left out and each cut
    // to kStringLength characters; nullopt when there is no readable manifest.
    static std::optional<std::map<int, QString>> ReadAppletStrings(const QString& programPath);
    // The message for a failed start by the shell's error code.
    static QString LaunchErrorText(int code);

  private:
    void AddApplet(QMenu* loggerMenu, const QString& fileName, int* k);
    void Show(const QString& text, bool warning);

    QString appFolder_;
    std::array<AppletEntry, kTableSize> table_;
    std::array<QString, kTableSize> texts_;
    int count_ = 0;
    MessageHook hook_;
};

}  // namespace pallix
