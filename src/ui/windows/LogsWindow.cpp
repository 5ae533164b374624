/*
 * Shows the log buffer's lines in a read-only text box, with commands to clear them and to choose
 * how long they are kept. The buffer reports a single new line through LineAdded, which is
 * appended directly, and a wholesale change through Reset, on which ShowAllLines rebuilds the
 * text. Both signals are connected before the constructor loads the log, so whatever the load
 * announces reaches the box.
 */
#include "LogsWindow.h"

#include "core/DataStore.h"
#include "logs/LogBuffer.h"
#include "ui/dialogs/MessageDialog.h"
#include "ui/dialogs/Placement.h"
#include "ui/widgets/ControlFactory.h"
#include "ui/widgets/KeyCommands.h"
#include "ui/widgets/WindowPlaces.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

TFormLogs::TFormLogs(LogBuffer &log, DataStore &store) : m_log(log), m_store(store)
{
    setObjectName(QStringLiteral("FormLogs"));
    SetCaption(QStringLiteral("Logs"));
    setWindowTitle(QStringLiteral("Logs"));
    resize(760, 520);
    setMinimumSize(420, 300);

    sbQuit = MakeToolButton(IconAreaPanel(), QStringLiteral("sbQuit"), QStringLiteral("Close"),
                            QStringLiteral("close"), 28, Qt::ToolButtonTextBesideIcon);
    sbClear = MakeToolButton(IconAreaPanel(), QStringLiteral("sbClear"), QStringLiteral("Clear"),
                             QStringLiteral("clear"), 28, Qt::ToolButtonTextBesideIcon);
    sbClear->setToolTip(QStringLiteral("Clear all logs"));
    cbKeepDays = new QCheckBox(QStringLiteral("Keep 30 days only"), IconAreaPanel());
    cbKeepDays->setObjectName(QStringLiteral("cbKeepDays"));
    // Reached by Tab, not taken by a click.
    cbKeepDays->setFocusPolicy(Qt::TabFocus);
    auto *tools = new QHBoxLayout(IconAreaPanel());
    tools->setContentsMargins(8, 2, 12, 2);
    tools->setSpacing(6);
    tools->addWidget(sbQuit);
    tools->addWidget(sbClear);
    tools->addStretch();
    tools->addWidget(cbKeepDays);

    Memo1 = new QPlainTextEdit(ClientMainPanel());
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setFont(TahomaFont(13));
    auto *layout = new QVBoxLayout(ClientMainPanel());
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(Memo1);

    connect(sbQuit, &QToolButton::clicked, this, &TFormLogs::sbQuitClick);
    connect(sbClear, &QToolButton::clicked, this, &TFormLogs::sbClearClick);
    connect(cbKeepDays, &QCheckBox::clicked, this, &TFormLogs::cbKeepDaysClick);
    // Goes straight to the text box, which adds one paragraph; a long log is not rebuilt for every
    // line.
    connect(&m_log, &LogBuffer::LineAdded, Memo1, &QPlainTextEdit::appendPlainText);
    connect(&m_log, &LogBuffer::Reset, this, &TFormLogs::ShowAllLines);
    AddKeyCommands(this, {{.Name = "acQuit",
                           .Keys = {QKeySequence(Qt::Key_Escape)},
                           .Run = std::bind_front(&TFormLogs::sbQuitClick, this),
                           .Button = sbQuit},
                          {.Name = "acClear",
                           .Keys = {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Delete)},
                           .Run = std::bind_front(&TFormLogs::sbClearClick, this),
                           .Button = sbClear}});

    // The setting is read from the store because cbKeepDays is not set before FormShow.
    m_log.Load(m_store.LogsKeepDays);
    KeepWindowPlace(this, m_store.WindowPlaces);
}

void TFormLogs::ShowLogs(const QWidget *mainWindow)
{
    // A window already on screen skips both placements, so asking for the logs again does not move
    // it.
    if (!isVisible() && !RestoreWindowPlace(this, m_store.WindowPlaces))
        PlaceChildWindowOf(this, mainWindow);
    show();
    raise();
    activateWindow();
}

void TFormLogs::ShowAllLines()
{
    Memo1->setPlainText(m_log.Lines().join(u'\n'));
    // setPlainText leaves the view at the top, so it is scrolled to the newest lines at the end.
    Memo1->verticalScrollBar()->setValue(Memo1->verticalScrollBar()->maximum());
}

void TFormLogs::FormShow()
{
    // setChecked does not emit clicked, so this does not run cbKeepDaysClick.
    cbKeepDays->setChecked(m_store.LogsKeepDays);
    // The log scrolls from the keyboard.
    Memo1->setFocus();
}

void TFormLogs::sbClearClick()
{
    if (!ShowConfirmDialog(QStringLiteral("Clear Confirm"), QStringLiteral("Clear Logs?")))
        return;
    // Cleared first and saved second: the other way round, the old lines would be written again
    // and return at the next load.
    m_log.Clear();
    m_log.SaveLog();
}

void TFormLogs::cbKeepDaysClick()
{
    // Only the choice is stored. The lines on show stay, and the setting takes effect when the
    // constructor next passes it to Load.
    m_store.LogsKeepDays = cbKeepDays->isChecked();
}

void TFormLogs::sbQuitClick()
{
    close();
}
