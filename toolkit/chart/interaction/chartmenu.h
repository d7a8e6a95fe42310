#pragma once
// The context menu of a chart and the keys of its commands:
//
//     Copy image               Ctrl+C
//     Save image as...         Ctrl+S
//     Export samples as CSV...
//     ---
//     Zoom in                  Ctrl+=  (also Ctrl++)
//     Zoom out                 Ctrl+-
//     Reset view               Ctrl+0
//     Previous view            Alt+Left
//     Next view                Alt+Right
//     ---
//     [x] Tangent line
//
// A right click on the chart that does not pan opens it at the pointer; the Menu key and
// Shift+F10, anywhere in the chart's window, open it over the plot area (at the pointer when that
// rests on the plot, else at the plot's centre). The keys work in the whole window too, as the
// chart never takes the focus; the focus stays where it was, and returns there when the menu
// closes.
//
// Zoom in and out scale both axes about their centres by as much as one wheel notch does; Previous
// and Next view step through the views made (ChartInteraction::GoBack, GoForward). A command that
// would do nothing is disabled, not hidden, so that the menu keeps its shape: zooming before the
// chart has any data (its axes have no range yet), resetting while the axes already follow the
// data, stepping where there is no view to step to, exporting samples before there are any, or when
// the program has given no writer for them. Copying and saving the picture are always there:
// the chart's title and legend make a picture even before any point.
//
// Tangent line switches the tangent at the readout (TangentLine) on and off; it is checked by
// default, and the choice is remembered between runs (ExportMemory). A chart that has not been
// told which series is the slope of which has no tangent and shows no such item.

#include <QObject>
#include <QPoint>

#include <array>

class QAction;
class QMenu;
class QShortcut;

namespace toolkit {

class ChartInteraction;
class ChartPlot;
class ChartShortcuts;

class ChartMenu : public QObject {
    Q_OBJECT

public:
    enum class Command {
        Copy,
        Save,
        ExportSamples,
        ZoomIn,
        ZoomOut,
        ResetView,
        PreviousView,
        NextView,
        TangentLine
    };
    static constexpr int kCommands = 9;

    // The menu and keys of `chart`, which owns them, for the commands of `interaction` and
    // `shortcuts`.
    ChartMenu(ChartPlot& chart, ChartInteraction& interaction, ChartShortcuts& shortcuts);
    ~ChartMenu() override;

    // getters:
    QAction* Action(Command command) const;
    // The menu while it is open; nullptr while it is closed.
    QMenu* Shown() const;

    // actions:
    // Opens the menu with its top-left corner at `position` (chart pixels).
    void Popup(QPoint position);
    // Opens the menu as the Menu key does.
    void PopupFromKeyboard();
    // Enables the commands that make sense now.
    void UpdateActions();

private:
    QAction* AddAction(Command command, const QString& text);
    void Trigger(Command command);

    ChartPlot& m_chart;
    ChartInteraction& m_interaction;
    ChartShortcuts& m_shortcuts;
    std::array<QAction*, kCommands> m_actions{};
    QMenu* m_menu = nullptr; // made when first opened
    QShortcut* m_menuKey;
    QShortcut* m_shiftF10;
};

} // namespace toolkit
