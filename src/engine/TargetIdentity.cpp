#include "TargetIdentity.h"

#include "core/DataStore.h"
#include "core/FileError.h"
#include "core/Records.h"
#include "core/StrList.h"
#include "core/platform/FileIO.h"
#include "core/platform/FileSystem.h"
#include "core/platform/SystemError.h"
#include "logs/LogBuffer.h"

#include <QUuid>

namespace
{

// An identity is one UUID; anything longer in the marker is not ours.
constexpr qint64 kMarkerReadLimit = 256;

TStrList makeTargetList()
{
    TStrList list;
    list.TokenSplitChar = u'|';
    list.SetTokenNames(
        {QStringLiteral("IDKey"), QStringLiteral("Target"), QStringLiteral("Identity")});
    return list;
}

QString targetsFileName(const DataStore &store)
{
    return store.DataFolder() + QStringLiteral("Targets.txt");
}

int findRecord(const TStrList &list, const QString &idKey, const QString &target)
{
    for (int i = 0; i < list.Count(); ++i) {
        if (list.GetTokenStr(i, QStringLiteral("IDKey")) == idKey &&
            list.GetTokenStr(i, QStringLiteral("Target")) == target)
            return i;
    }
    return -1;
}

// The identity the marker holds; empty when there is none or what is there is not one of ours
// (it is then replaced, never copied into the record).
QString readMarker(const QString &markerFile)
{
    QByteArray bytes;
    if (!ReadFilePart(markerFile, bytes, kMarkerReadLimit, 0))
        return QString();
    const QString identity = QString::fromLatin1(bytes).trimmed();
    return QUuid::fromString(identity).isNull() ? QString() : identity;
}

} // namespace

TTargetState CheckTargetIdentity(const DataStore &store, LogBuffer &log, const QString &idKey,
                                 const QString &target)
{
    TStrList records = makeTargetList();
    records.LoadFromFile(targetsFileName(store));
    const int row = findRecord(records, idKey, target);
    const QString recorded =
        row >= 0 ? records.GetTokenStr(row, QStringLiteral("Identity")) : QString();
    const QString markerFile = target + TargetMarkerName;
    QString identity = readMarker(markerFile);
    const TTargetState state = recorded.isEmpty()     ? TTargetState::FirstRun
                               : identity == recorded ? TTargetState::Same
                                                      : TTargetState::Replaced;
    if (state == TTargetState::Replaced)
        log.AddLog(QStringLiteral("Backup target replaced or wiped (its marker ") +
                   (identity.isEmpty() ? QStringLiteral("is missing") : QStringLiteral("differs")) +
                   QStringLiteral("): every file is compared with the target"));
    if (state == TTargetState::Same)
        return state;
    if (identity.isEmpty()) {
        identity = QUuid::createUuid().toString(QUuid::WithoutBraces);
        if (const int error = ReplaceFileBytes(markerFile, identity.toLatin1() + '\n')) {
            log.AddLog(QStringLiteral("Error: Target marker not written: ") + markerFile +
                       QStringLiteral("   (Error = ") + ErrorText(error) + u')');
            return state;
        }
    }
    // A folder name the record cannot hold gets no record: every run there is a first run.
    if (!IsStorablePath(target))
        return state;
    if (row >= 0)
        records.Delete(row);
    records.AddTokens({idKey, target, identity});
    // Without the record the next run there compares with the target: slower, never wrong.
    try {
        records.SaveToFile(targetsFileName(store));
    } catch (const FileError &error) {
        log.AddLog(QStringLiteral("Error: ") + QString::fromLocal8Bit(error.what()));
    }
    return state;
}

TTargetFingerprint TargetFingerprintOf(const QString &target)
{
    return {readMarker(target + TargetMarkerName), FileSystemIdOf(target)};
}
