#pragma once

// Hand-offs to the desktop: opening files, folders and web pages with the user's applications,
// and showing a file in a file manager. They all go through one TShellHandOff, which the
// desktop program installs at start-up; until then, and in tests that install a recorder,
// nothing leaves the program. A hand-off that fails has no visible effect.

#include <QString>
#include <QUrl>

class TShellHandOff
{
public:
    virtual ~TShellHandOff() = default;
    // Opens `url` (a local file or folder, or a web address) with the desktop's default
    // application; false when nothing took it.
    virtual bool OpenUrl(const QUrl &url) = 0;
    // Shows the file selected in a file manager window; false when no file manager took it.
    virtual bool ShowItem(const QString &fileName) = 0;
};

// Installs the hand-off the functions below use. Not owned: it must outlive its use. nullptr
// installs the default, which does nothing.
void SetShellHandOff(TShellHandOff *handOff);

// Opens the file or folder at `path` with its default application.
void ShellOpen(const QString &path);
// Shows an existing file selected in a file manager, or else opens its folder; does nothing
// for a folder or a missing file.
void ShowInExplorer(const QString &fileName);
// Opens a web address in the user's browser; an empty address does nothing.
void OpenURL(const QString &url);

// Asks the session's file manager (org.freedesktop.FileManager1.ShowItems over D-Bus) to show
// the file selected; false when there is no session bus or no file manager answers.
bool ShowItemInFileManager(const QString &fileName);
