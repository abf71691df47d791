/*
 * Turns the programs of the plug-in folder into popups of the Logger menu and starts them on
 * request. BuildAppletMenu finds the menu, lists the programs by name and hands each to AddApplet,
 * which reads the manifest and fills table_ and texts_ at a running index. That index ties the
 * parts together: the menu action carries it and RunApplet looks the program up by it. An applet
 * with a bad manifest loses only its own popup; the others are still added. Messages leave through
 * Show, to the hook if one is set.
 */
#include "shell/AppletHost.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <algorithm>
#include <climits>

#include "platform/qt/UiServices.h"
#include "services/preferences/PreferencesTexts.h"

namespace pallix {

namespace {

// A manifest is a few dozen short lines; anything far larger is not one.
constexpr qint64 kMaxManifestBytes = 64 * 1024;
// String ids are 16-bit.
constexpr int kLastStringId = 0xFFFF;

// What a failed start says, by the shell's error code.
struct LaunchError {
    int code;
    const char* text;
};
// RunApplet passes on only 2, 3, 5 and -1, and -1 has no row here, so it gets kOtherLaunchError.
constexpr LaunchError kLaunchErrors[] = {
    {0, "Error Launching Applet\n\nThe operating system is out of memory or resources."},
    {2, "Error Launching Applet:\n\nThe specified file was not found."},
    {3, "Error Launching Applet:\n\nThe specified path was not found."},
    {5, "Error Launching Applet:\n\nThe operating system denied access to the specified file."},
    {8, "Error Launching Applet:\n\nThere was not enough memory to complete the operation."},
    {11,
     "Error Launching Applet:\n\nThe .exe file is invalid (non-Win32\u00ae .exe or error in .exe "
     "image)."},
    {26, "Error Launching Applet:\n\nA sharing violation occurred."},
    {27, "Error Launching Applet:\n\nThe file name association is incomplete or invalid."},
    {28,
     "Error Launching Applet:\n\nThe DDE transaction could not be completed because the request "
     "timed out."},
    {29, "Error Launching Applet:\n\nThe DDE transaction failed."},
    {30,
     "Error Launching Applet:\n\nThe DDE transaction could not be completed because other DDE "
     "transactions were being processed."},
    {31,
     "Error Launching Applet:\n\nThere is no application associated with the given file name "
     "extension. This error will also be returned if you attempt to print a file that is not "
     "printable."},
    {32, "Error Launching Applet:\n\nThe specified dynamic-link library was not found."},
};
constexpr char kOtherLaunchError[] =
    "Error Launching Applet:\n\nWindows has reported a non published error code. No further "
    "information is available.";
// The codes a start on this system can fail with.
constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kAccessDenied = 5;
constexpr int kOtherError = -1;

// Puts value in place of the first %s only. Text inside value is not scanned, so a file name
// holding %s comes out as it is.
QString Format(const char* format, const QString& value) {
    QString text = QString::fromLatin1(format);
    const qsizetype at = text.indexOf(QStringLiteral("%s"));
    if (at >= 0) text.replace(at, 2, value);
    return text;
}

// The decimal number at the start of text, as the C library reads one: leading blanks, a
// sign, digits; 0 when there is none, the nearest int when it is too large.
int LeadingNumber(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        negative = text[i++] == QLatin1Char('-');
    // The cap of 2^32 at every digit keeps value * 10 far from overflowing however long the text
    // is. It is still above INT_MAX, so the final clamp sees the number as too large:
    // "99999999999" gives 2147483647, and " -12 items" gives -12.
    long long value = 0;
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i)
        value = std::min<long long>(value * 10 + (text[i].unicode() - '0'), 1LL << 32);
    if (negative) value = -value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// Titles are compared with their ampersands. The first menu with the Logger title decides: without
// the Get Status item in it the answer is null, and later menus are not tried.
QMenu* FindLoggerMenu(QMenuBar* menuBar) {
    if (!menuBar) return nullptr;
    for (QAction* item : menuBar->actions()) {
        if (item->text() != QLatin1String(AppletHost::kLoggerMenuTitle) || !item->menu()) continue;
        QMenu* logger = item->menu();
        for (QAction* entry : logger->actions())
            if (entry->text() == QLatin1String(AppletHost::kGetStatusItem)) return logger;
        return nullptr;
    }
    return nullptr;
}

}  // namespace

AppletHost::AppletHost(QString appFolder, QObject* parent)
    : QObject(parent), appFolder_(std::move(appFolder)) {}

QString AppletHost::GetAppFolder() {
    QString folder;
    // applicationDirPath() needs an application object; this function is also the constructor's
    // default argument and so may run before there is one.
    if (QCoreApplication::instance()) folder = QCoreApplication::applicationDirPath();
    if (folder.isEmpty()) folder = QDir::currentPath();
    return folder + QLatin1Char('/');
}

std::optional<std::map<int, QString>> AppletHost::ReadAppletStrings(const QString& programPath) {
    QFile file(programPath + QLatin1String(kManifestSuffix));
    if (!QFileInfo(file.fileName()).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // One byte more than the limit is asked for, so that a file of exactly 65536 bytes passes and
    // a longer one shows itself without being read whole.
    const QByteArray bytes = file.read(kMaxManifestBytes + 1);
    if (bytes.size() > kMaxManifestBytes) return std::nullopt;

    std::map<int, QString> strings;
    for (const QString& raw : QString::fromUtf8(bytes).split(QLatin1Char('\n'))) {
        QString line = raw;
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Position 0 means no id, and a position above 5 means more digits than 65535 has. Blanks
        // are not trimmed, so " 50001=Tools" is skipped by the digit test.
        if (equals <= 0 || equals > 5) continue;
        const QString digits = line.left(equals);
        if (!std::all_of(digits.begin(), digits.end(),
                         [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }))
            continue;
        const int id = digits.toInt();
        if (id > kLastStringId) continue;
        const QString text = line.mid(equals + 1).left(kStringLength);
        // An empty string reads as a missing one; the first of an id counts.
        if (!text.isEmpty()) strings.emplace(id, text);
    }
    return strings;
}

bool AppletHost::BuildAppletMenu(QMenuBar* menuBar) {
    QMenu* logger = FindLoggerMenu(menuBar);
    if (!logger) {
        Show(QString::fromLatin1(kNoInsertLocation), false);
        return false;
    }
    // Cleared only after the menu was found, so a failed build leaves the earlier entries as they
    // were.
    table_.fill({});
    texts_.fill({});
    int k = 0;
    // Sorted by name, so that the ids stay the same from start to start.
    const QDir folder(appFolder_ + QLatin1String(kPlugInsFolder));
    QStringList names = folder.entryList(QDir::Files | QDir::Executable, QDir::NoSort);
    // A plain comparison of character codes, which does not depend on the user's locale or on the
    // order the folder is listed in.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b) < 0; });
    for (const QString& name : names)
        if (!name.endsWith(QLatin1String(kManifestSuffix))) AddApplet(logger, name, &k);
    count_ = k;
    return true;
}

void AppletHost::AddApplet(QMenu* logger, const QString& fileName, int* k) {
    const QString program =
        appFolder_ + QLatin1String(kPlugInsFolder) + QLatin1Char('/') + fileName;
    const std::optional<std::map<int, QString>> strings = ReadAppletStrings(program);
    const auto text = [&](int id) -> std::optional<QString> {
        if (!strings) return std::nullopt;
        const auto found = strings->find(id);
        if (found == strings->end()) return std::nullopt;
        return found->second;
    };
    const std::optional<QString> identification = text(kIdentificationString);
    if (!identification) {
        Show(Format(kResourcesNotFound, fileName), false);
        return;
    }
    if (*identification != QLatin1String(kIdentification)) {
        Show(Format(kInvalidResources, *identification), false);
        return;
    }
    const std::optional<QString> title = text(kTitleString);
    const std::optional<QString> count = text(kCountString);
    if (!title || !count) return;
    const int n = LeadingNumber(*count);
    if (n == 0) return;

    auto* popup = new QMenu(*title, logger);
    for (int i = 0; i < n && *k < kTableSize; ++i) {
        // Item i has its text at 50003 + 2i and its switch at the id after it: item 1 uses 50005
        // and 50006. The test against kLastStringId also ends the loop for a huge count, before 2
        // * i can overflow; i = 7766 gives 65535, the last id tried.
        const int itemId = kFirstItemString + 2 * i;
        if (itemId > kLastStringId) break;
        const std::optional<QString> item = text(itemId);
        // A missing item takes no table entry, so the entries stay without gaps while the string
        // ids may have some.
        if (!item) continue;
        const int entry = (*k)++;
        table_[entry] = {fileName, text(itemId + 1).value_or(QString())};
        texts_[entry] = *item;
        QAction* action = popup->addAction(*item);
        action->setData(kFirstAppletId + entry);
        // entry is captured by value, since *k runs on with the next item.
        connect(action, &QAction::triggered, this, [this, entry] { RunApplet(entry); });
    }
    logger->addMenu(popup);
}

QString AppletHost::GetMenuText(int k) const {
    return k >= 0 && k < kTableSize ? texts_[k] : QString();
}

const AppletEntry& AppletHost::GetEntry(int k) const {
    static const AppletEntry none;
    return k >= 0 && k < kTableSize ? table_[k] : none;
}

bool AppletHost::RunApplet(int k, bool quiet) {
    // An index out of range gives the empty entry, which ends below as a file not found.
    const AppletEntry& entry = GetEntry(k);
    const QString folder = appFolder_ + QLatin1String(kPlugInsFolder) + QLatin1Char('/');
    // With an empty file name this is the folder itself, which exists; hence the separate
    // isEmpty() test below.
    const QFileInfo program(folder + entry.fileName);
    int code = kOtherError;
    if (!QFileInfo(folder).isDir()) {
        code = kPathNotFound;
    } else if (entry.fileName.isEmpty() || !program.exists()) {
        code = kFileNotFound;
    } else if (!program.isFile() || !program.isExecutable()) {
        code = kAccessDenied;
    } else {
        // The switch becomes the program's arguments as a command line splits them; no
        // shell ever reads it.
        QProcess process;
        process.setProgram(program.absoluteFilePath());
        process.setArguments(QProcess::splitCommand(entry.switches));
        // The applet starts in the plug-in folder; the program path is absolute, so this change
        // cannot affect how it is found.
        process.setWorkingDirectory(folder);
        if (process.startDetached()) return true;
    }
    if (!quiet) Show(LaunchErrorText(code), true);
    return false;
}

QString AppletHost::LaunchErrorText(int code) {
    for (const LaunchError& error : kLaunchErrors)
        if (error.code == code) return QString::fromUtf8(error.text);
    return QString::fromLatin1(kOtherLaunchError);
}

void AppletHost::Show(const QString& text, bool warning) {
    // A hook gets the text alone; the warning flag matters only to the message box.
    if (hook_) {
        hook_(text);
        return;
    }
    platform::CurrentUi().MessageBox(
        nullptr, text, QString::fromLatin1(kAppCaption), platform::MessageButtons::Ok,
        warning ? platform::MessageIcon::Warning : platform::MessageIcon::None);
}

}  // namespace pallix
