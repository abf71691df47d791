/*
 * Holds at most one language library open and swaps it when the settings name another. The
 * constructor loads the first one, so SetLibraryFolder has an effect there only if called before.
 * Later changes arrive through the queued PreferencesEvents signal, and both paths end in
 * LoadLanguageDll, which reports a failed load in a message box.
 */
#include "shell/Language.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <cerrno>

#include "platform/qt/UiServices.h"
#include "services/preferences/ApplicationPreferences.h"
#include "services/preferences/PreferencesEvents.h"
#include "shell/PXApp.h"

namespace pallix {

namespace {
QString g_folder;
}

CLanguage::CLanguage(int language, QObject* parent) : QObject(parent) {
    LoadLanguageDll(language);
    connect(&PreferencesEvents::Instance(), &PreferencesEvents::Changed, this,
            &CLanguage::OnPreferencesChanged, Qt::QueuedConnection);
}

CLanguage::~CLanguage() {
    // Deleting a QLibrary does not unload it, so this has to be asked for first.
    if (library_) library_->unload();
    delete library_;
}

void CLanguage::SetLibraryFolder(const QString& folder) { g_folder = folder; }

QString CLanguage::LibraryName(int language) {
    switch (language) {
        case 0:
            return QStringLiteral("LANG_ENG.DLL");
        case 1:
            return QStringLiteral("LANG_SPA.DLL");
        case 2:
            return QStringLiteral("LANG_FRE.DLL");
        default:
            return {};
    }
}

void CLanguage::LoadLanguageDll(int language) {
    if (language == current_) return;
    if (library_) {
        // unload() fails while another QLibrary object still uses the same library; the old one
        // then stays loaded and in library_.
        if (library_->isLoaded() && !library_->unload()) {
            failed_ = true;
            return;
        }
        delete library_;
        library_ = nullptr;
    }
    loaded_ = false;
    failed_ = false;
    const QString name = LibraryName(language);
    const QString folder = g_folder.isEmpty() ? QCoreApplication::applicationDirPath() : g_folder;
    const QString path = QDir(folder).filePath(name);
    long code = 0;
    if (name.isEmpty() || !QFileInfo(path).isFile()) {
        code = ENOENT;
    } else {
        auto* library = new QLibrary(path);
        if (library->load()) {
            library_ = library;
            loaded_ = true;
            current_ = language;
            return;
        }
        delete library;
        code = ENOEXEC;
    }
    failed_ = true;
    char text[64];
    // The text is 25 characters long and a long adds at most 20, so 64 bytes are enough. A missing
    // file, ENOENT being 2, reads "Cannot load language DLL.2".
    std::snprintf(text, sizeof text, kLoadFailure, code);
    platform::CurrentUi().MessageBox(nullptr, QString::fromLatin1(text),
                                     QString::fromLatin1(CPXApp::kAppName),
                                     platform::MessageButtons::Ok, platform::MessageIcon::None);
}

void CLanguage::OnPreferencesChanged(int, CPreferences*) {
    if (CApplicationPreferences* tree = GetApplicationPreferences())
        LoadLanguageDll(tree->GetLanguage());
}

}  // namespace pallix
