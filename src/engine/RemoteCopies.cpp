#include "RemoteCopies.h"

#include "core/TextHelpers.h"

TRemoteTarget *TRemoteCopies::For(const QString &copy)
{
    const QString name = RemoteRootOf(copy);
    auto found = m_remotes.find(name);
    if (found == m_remotes.end()) {
        // The folder of the first copy stands for the remote: it is there when the copy is, and
        // the messages name it.
        const QString folder = FolderPart(copy);
        TRemote remote;
        remote.Problem = RemoteTargetProblem(folder);
        if (remote.Problem.isEmpty()) {
            remote.Target = std::make_unique<TRemoteTarget>(folder);
            if (!remote.Target->Connect())
                remote.Problem = remote.Target->Failure();
        }
        found = m_remotes.emplace(name, std::move(remote)).first;
    }
    return found->second.Problem.isEmpty() ? found->second.Target.get() : nullptr;
}

QString TRemoteCopies::Failure() const
{
    for (const auto &[name, remote] : m_remotes) {
        if (!remote.Problem.isEmpty())
            return remote.Problem;
        if (!remote.Target->Failure().isEmpty())
            return remote.Target->Failure();
    }
    return QString();
}
