/*
 * Passes requests to open or show something to one replaceable hand-off object. The pointer to it
 * starts at a do-nothing object and is never null, so callers use it unchecked.
 * ShowItemInFileManager bypasses it and makes a blocking D-Bus call itself.
 */
#include "Shell.h"

#include "FileNames.h"
#include "FileSystem.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace
{

class TNoShellHandOff final : public TShellHandOff
{
public:
    bool OpenUrl(const QUrl &) override { return false; }
    bool ShowItem(const QString &) override { return false; }
};

TNoShellHandOff noHandOff;
TShellHandOff *currentHandOff = &noHandOff;

// A file manager that is being started answers within a few seconds; a hung one must not
// freeze the program for D-Bus's default 25 seconds.
constexpr int kShowItemTimeoutMs = 5000;

} // namespace

void SetShellHandOff(TShellHandOff *handOff)
{
    currentHandOff = handOff ? handOff : &noHandOff;
}

void ShellOpen(const QString &path)
{
    currentHandOff->OpenUrl(FileNameToUrl(path));
}

void ShowInExplorer(const QString &fileName)
{
    if (!FileExists(fileName) || currentHandOff->ShowItem(fileName))
        return;
    // The slash stays, so /a/b.txt opens /a/ and a file in the root opens / rather than an empty
    // path.
    currentHandOff->OpenUrl(FileNameToUrl(fileName.first(fileName.lastIndexOf(u'/') + 1)));
}

void OpenURL(const QString &url)
{
    if (!url.isEmpty())
        currentHandOff->OpenUrl(QUrl(url));
}

bool ShowItemInFileManager(const QString &fileName)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes a list of URIs and a startup ID, which is left empty here.
    call << QStringList{FileNameToUrl(fileName).toString(QUrl::FullyEncoded)} << QString();
    // A timeout or an error reply comes back as an ErrorMessage, hence false.
    return bus.call(call, QDBus::Block, kShowItemTimeoutMs).type() == QDBusMessage::ReplyMessage;
}
