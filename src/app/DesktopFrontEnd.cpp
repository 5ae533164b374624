/*
 * Carries the engine's calls over to the windows of the desktop program. A progress phase runs
 * from start through updates to done: the start makes the window or takes the one that still
 * exists, updates change its model and then redraw it, and done switches it to the summary.
 * Without a window, the progress calls other than the two starts have no effect. Messages,
 * questions and the text viewer go on to free functions, status texts and logs to the windows
 * given at construction.
 */
#include "DesktopFrontEnd.h"

#include "core/platform/DesktopNotifications.h"
#include "core/platform/FileNames.h"
#include "engine/RunNotice.h"
#include "ui/dialogs/MessageDialog.h"
#include "ui/dialogs/Placement.h"
#include "ui/dialogs/TextViewer.h"
#include "ui/windows/LogsWindow.h"
#include "ui/windows/MainWindow.h"
#include "ui/windows/ProgressWindow.h"

#include <QApplication>

// Both windows and the places are held by reference and must outlive this object; the log file
// name is copied.
TDesktopFrontEnd::TDesktopFrontEnd(TForm1 &form1, TFormLogs &formLogs, const QString &logFile,
                                   TWindowPlaces &places)
    : m_form1(form1), m_formLogs(formLogs), m_logFile(logFile), m_places(places)
{
}

// Defined here, where TProgressForm is a complete type: the header only declares it, and the
// unique_ptr needs the full class to delete the window.
TDesktopFrontEnd::~TDesktopFrontEnd() = default;

// --- progress window ---

TProgressForm &TDesktopFrontEnd::StartProgress()
{
    // A copy phase that follows a search finds the window still there and goes on in it, without
    // placing it again.
    if (!m_progress) {
        const QWidget *owner = ActiveForm();
        m_progress = std::make_unique<TProgressForm>();
        TProgressForm *form = m_progress.get();
        PlaceAndKeepWindow(form, m_places, [form, owner] { PlaceDialog(form, owner); });
    }
    return *m_progress;
}

void TDesktopFrontEnd::UpdateProgress(const std::function<void(TProgressModel &)> &operation)
{
    if (!m_progress)
        return;
    operation(m_progress->Model());
    m_progress->ShowView();
}

void TDesktopFrontEnd::ProgressSearchStart(const QString &Caption, qint64 Items)
{
    TProgressForm &form = StartProgress();
    form.Model().SearchStart(Caption, Items);
    form.ShowView();
    form.show();
    // Lets the window paint before the engine goes on with its work. Other event handlers can run
    // in here as well, so `form` is not used after this call.
    QCoreApplication::processEvents();
}

void TDesktopFrontEnd::ProgressSearchUpdate(const QString &Caption, qint64 Done, qint64 Found)
{
    UpdateProgress([&](TProgressModel &model) { model.SearchUpdate(Caption, Done, Found); });
}

void TDesktopFrontEnd::ProgressSearchDone(const QString &Caption, qint64 Done, qint64 Size,
                                          qint64 Files)
{
    if (!m_progress)
        return;
    m_progress->Model().SearchDone(Caption, Done, Size, Files);
    m_progress->ShowSummary();
}

void TDesktopFrontEnd::ProgressCopyStart(const QString &Caption, qint64 TotalSize,
                                         qint64 TotalFiles)
{
    TProgressForm &form = StartProgress();
    form.Model().CopyStart(Caption, TotalSize, TotalFiles);
    form.ShowView();
    form.show();
    QCoreApplication::processEvents();
}

void TDesktopFrontEnd::ProgressCopyUpdate(qint64 Done, qint64 Bytes, qint64 Errors)
{
    UpdateProgress([&](TProgressModel &model) { model.CopyUpdate(Done, Bytes, Errors); });
}

void TDesktopFrontEnd::ProgressFileUpdate(qint64 FileSize, qint64 Transferred)
{
    UpdateProgress([&](TProgressModel &model) { model.FileUpdate(FileSize, Transferred); });
}

void TDesktopFrontEnd::ProgressCopyDone(const QString &Caption, qint64 Done, qint64 Bytes,
                                        qint64 Errors)
{
    // Without a window the profile list is not repainted either.
    if (!m_progress)
        return;
    m_progress->Model().CopyDone(Caption, Done, Bytes, Errors);
    // The list behind the summary shows the statistics the run has just stored.
    m_form1.RepaintProfileList();
    m_progress->ShowSummary();
}

void TDesktopFrontEnd::ProgressSetError(const QString &Text)
{
    // Changes the model only; unlike the updates, this call does not redraw the window itself.
    if (m_progress)
        m_progress->Model().SetError(Text);
}

void TDesktopFrontEnd::ProgressClose()
{
    // Destroys the window, so a pointer obtained from ProgressForm() is invalid from here on. The
    // next start makes a new one.
    m_progress.reset();
}

void TDesktopFrontEnd::ProgressToFront()
{
    // A window that exists but is hidden stays hidden.
    if (!m_progress || !m_progress->isVisible())
        return;
    m_progress->show();
    m_progress->raise();
    m_progress->activateWindow();
}

// --- end of a backup ---

void TDesktopFrontEnd::BackupEnded(const TRunNotice &notice)
{
    if (!QApplication::activeWindow())
        SendDesktopNotification(notice.Title, notice.Body, m_logFile);
}

// --- dialogs ---

void TDesktopFrontEnd::ShowMessageDialog(const QString &Title, const QString &Text)
{
    ::ShowMessageDialog(Title, Text);
}

bool TDesktopFrontEnd::ShowConfirmDialog(const QString &Title, const QString &Text)
{
    // The leading :: selects the free function of the same name; without it the method would call
    // itself without end. The same holds for the text viewer methods below.
    return ::ShowConfirmDialog(Title, Text);
}

// --- text viewer ---

void TDesktopFrontEnd::OpenTextBox()
{
    ::OpenTextBox(m_places);
}

void TDesktopFrontEnd::AddTextLine(const QString &Line)
{
    ::AddTextLine(DisplayFileName(Line));
}

bool TDesktopFrontEnd::TextBoxClosed()
{
    return ::TextBoxClosed();
}

void TDesktopFrontEnd::FinishTextBox()
{
    ::FinishTextBox();
}

void TDesktopFrontEnd::CloseTextBox()
{
    ::CloseTextBox();
}

// --- main window ---

void TDesktopFrontEnd::echoStatus(const QString &Text)
{
    m_form1.echoStatus(DisplayFileName(Text));
}

void TDesktopFrontEnd::ShowLogsWindow()
{
    m_formLogs.ShowLogs(&m_form1);
}
