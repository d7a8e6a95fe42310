#include "toolkit/chart/interaction/chartmenu.h"

#include "toolkit/chart/interaction/chartinteraction.h"
#include "toolkit/chart/interaction/chartreadout.h"
#include "toolkit/chart/interaction/chartshortcuts.h"
#include "toolkit/chart/interaction/exportmemory.h"
#include "toolkit/chart/interaction/tangentline.h"
#include "toolkit/chart/plot/chartplot.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QShortcut>

namespace toolkit {
namespace {

// The keys of each command; the first is the one the menu shows.
QList<QKeySequence> KeysOf(ChartMenu::Command command, const ChartShortcuts& shortcuts) {
    using Command = ChartMenu::Command;
    switch (command) {
    case Command::Copy:
        return {shortcuts.CopyShortcut()->key()};
    case Command::Save:
        return {shortcuts.SaveShortcut()->key()};
    case Command::ExportSamples:
        return {};
    case Command::ZoomIn:
        // Ctrl+= is the unshifted key of "+" on most layouts; Ctrl++ works as well.
        return {QKeySequence(Qt::CTRL | Qt::Key_Equal), QKeySequence(Qt::CTRL | Qt::Key_Plus)};
    case Command::ZoomOut:
        return {QKeySequence(Qt::CTRL | Qt::Key_Minus)};
    case Command::ResetView:
        return {QKeySequence(Qt::CTRL | Qt::Key_0)};
    case Command::PreviousView:
        return {QKeySequence(Qt::ALT | Qt::Key_Left)};
    case Command::NextView:
        return {QKeySequence(Qt::ALT | Qt::Key_Right)};
    case Command::TangentLine:
        return {};
    }
    return {};
}

int IndexOf(ChartMenu::Command command) {
    return static_cast<int>(command);
}

// A popup menu whose items answer their keys while it is open, as they do in the window: Qt's
// shortcut map does not look into a popup that belongs to no menu bar.
class CommandMenu : public QMenu {
public:
    using QMenu::QMenu;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        const QKeySequence pressed(event->keyCombination());
        for (QAction* action : actions()) {
            if (action->isEnabled() && action->shortcuts().contains(pressed)) {
                event->accept();
                close();
                action->trigger();
                return;
            }
        }
        QMenu::keyPressEvent(event);
    }
};

} // namespace

ChartMenu::ChartMenu(ChartPlot& chart, ChartInteraction& interaction, ChartShortcuts& shortcuts)
    : QObject(&chart)
    , m_chart(chart)
    , m_interaction(interaction)
    , m_shortcuts(shortcuts)
    , m_menuKey(new QShortcut(
          QKeySequence(Qt::Key_Menu), &chart, [this] { PopupFromKeyboard(); }, Qt::WindowShortcut))
    , m_shiftF10(new QShortcut(
          QKeySequence(Qt::SHIFT | Qt::Key_F10), &chart, [this] { PopupFromKeyboard(); },
          Qt::WindowShortcut)) {
    AddAction(Command::Copy, tr("&Copy image"));
    AddAction(Command::Save, tr("&Save image as…"));
    AddAction(Command::ExportSamples, tr("&Export samples as CSV…"));
    AddAction(Command::ZoomIn, tr("Zoom &in"));
    AddAction(Command::ZoomOut, tr("Zoom &out"));
    AddAction(Command::ResetView, tr("&Reset view"));
    AddAction(Command::PreviousView, tr("&Previous view"));
    AddAction(Command::NextView, tr("&Next view"));
    QAction* tangent = AddAction(Command::TangentLine, tr("&Tangent line"));
    tangent->setCheckable(true);
    interaction.Tangent()->SetShown(ExportMemory::TangentShown());
    // The copy and save keys of the window are the chart's shortcuts; in the open menu the
    // actions take them.
    for (const Command command : {Command::Copy, Command::Save}) {
        Action(command)->setShortcutContext(Qt::WidgetShortcut);
    }
    // Every full redraw follows a change of the data or the view, the two things the commands
    // depend on.
    connect(&chart, &QCustomPlot::afterReplot, this, &ChartMenu::UpdateActions);
    connect(&interaction, &ChartInteraction::MenuRequested, this, &ChartMenu::Popup);
    UpdateActions();
}

ChartMenu::~ChartMenu() = default;

QAction* ChartMenu::Action(Command command) const {
    return m_actions.at(static_cast<std::size_t>(IndexOf(command)));
}

QMenu* ChartMenu::Shown() const {
    return m_menu != nullptr && m_menu->isVisible() ? m_menu : nullptr;
}

void ChartMenu::Popup(QPoint position) {
    UpdateActions();
    if (m_menu == nullptr) {
        m_menu = new CommandMenu(&m_chart);
        m_menu->setAccessibleName(tr("Chart menu"));
        m_menu->addActions(
            {Action(Command::Copy), Action(Command::Save), Action(Command::ExportSamples)});
        m_menu->addSeparator();
        m_menu->addActions({Action(Command::ZoomIn), Action(Command::ZoomOut),
                            Action(Command::ResetView), Action(Command::PreviousView),
                            Action(Command::NextView)});
        // Hidden with its item where the chart has no tangent: a trailing separator collapses.
        m_menu->addSeparator();
        m_menu->addAction(Action(Command::TangentLine));
    }
    // A menu is a window of its own and inherits nothing: it takes the face of the chart's
    // window, as the rest of the window's text.
    m_menu->setFont(m_chart.window()->font());
    m_interaction.CancelDrag();
    m_menu->popup(m_chart.mapToGlobal(position));
}

void ChartMenu::PopupFromKeyboard() {
    const auto pointer = m_interaction.Readout()->Pointer();
    const QRect plot = m_chart.PlotArea();
    const bool atPointer = pointer && plot.contains(pointer->toPoint());
    Popup(atPointer ? pointer->toPoint() : plot.center());
}

void ChartMenu::UpdateActions() {
    const bool data = m_chart.HasData();
    Action(Command::ZoomIn)->setEnabled(data);
    Action(Command::ZoomOut)->setEnabled(data);
    Action(Command::ResetView)->setEnabled(!m_chart.AutomaticAxes());
    Action(Command::PreviousView)->setEnabled(m_interaction.CanGoBack());
    Action(Command::NextView)->setEnabled(m_interaction.CanGoForward());
    Action(Command::ExportSamples)->setEnabled(m_shortcuts.CanExportSamples());
    const TangentLine& tangent = *m_interaction.Tangent();
    Action(Command::TangentLine)
        ->setVisible(tangent.Curve() != nullptr && tangent.Slope() != nullptr);
    Action(Command::TangentLine)->setChecked(tangent.Shown());
}

QAction* ChartMenu::AddAction(Command command, const QString& text) {
    auto* action = new QAction(text, this);
    action->setShortcuts(KeysOf(command, m_shortcuts));
    action->setShortcutContext(Qt::WindowShortcut);
    // The menu shows its keys; Qt leaves them out of context menus by default on some
    // platforms.
    action->setShortcutVisibleInContextMenu(true);
    connect(action, &QAction::triggered, this, [this, command] { Trigger(command); });
    // Window shortcuts need a widget of the window: the chart.
    m_chart.addAction(action);
    m_actions.at(static_cast<std::size_t>(IndexOf(command))) = action;
    return action;
}

void ChartMenu::Trigger(Command command) {
    ChartInteraction& interaction = m_interaction;
    switch (command) {
    case Command::Copy:
        m_shortcuts.CopyToClipboard();
        break;
    case Command::Save:
        m_shortcuts.SaveAs();
        break;
    case Command::ExportSamples:
        m_shortcuts.ExportSamples();
        break;
    case Command::ZoomIn:
        interaction.ZoomCentred(ChartInteraction::kWheelZoom);
        break;
    case Command::ZoomOut:
        interaction.ZoomCentred(1 / ChartInteraction::kWheelZoom);
        break;
    case Command::ResetView:
        interaction.RestoreScale();
        break;
    case Command::PreviousView:
        interaction.GoBack();
        break;
    case Command::NextView:
        interaction.GoForward();
        break;
    case Command::TangentLine: {
        const bool shown = Action(Command::TangentLine)->isChecked();
        interaction.Tangent()->SetShown(shown);
        ExportMemory::RememberTangentShown(shown);
        break;
    }
    }
    UpdateActions(); // the keys of the commands that make sense now
}

} // namespace toolkit
