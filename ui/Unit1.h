#pragma once

#include "core/Clock.h"
#include "core/ItemTable.h"
#include "core/ScheduleFile.h"
#include "engine/ChimeActivity.h"
#include "engine/ChimeTick.h"
#include "engine/MediaPlayer.h"
#include "engine/StatusPanel.h"
#include "ui/ClockChangeWatch.h"
#include "ui/DesktopNotices.h"
#include "ui/LateControl.h"
#include "ui/LateDesign.h"
#include "ui/ScheduleModel.h"
#include "ui/SleepTrim.h"
#include "ui/TDateTimePicker.h"
#include "ui/TImageList.h"
#include "ui/TListView.h"
#include "ui/TStatusBar.h"
#include "ui/ToolkitHost.h"
#include "ui/ZoneChangeWatch.h"

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTimer>
#include <memory>
#include <optional>
#include <string>

// The program's one window: the entry editor above, the list of entries in
// the middle, the status bar below, and the parts nobody sees: the timer,
// the menus, the file chooser, the tray icon and the ring-tone player.
//
// The window's controls (the editor, the list view and the status bar) are
// made when they are first wanted: when the window is first shown, before
// anything of it is drawn, or when the program or a test first reaches for
// one of them. Until then the window keeps what the tick and the start-up
// give its controls (the status text, the time picker's value) in one
// record and hands it to them as they are made. A program that stays in the
// tray so costs none of the fonts and text layout of a window that nobody
// has seen.
//
// The tick runs each second while the window is shown, a sound plays or an
// entry is near its time, and sleeps otherwise, as the tick plans; a change
// of the wall clock or of the time zone, or a resume from suspend, wakes it
// at once.
class TForm1 : public QMainWindow, private ChimeView {
    Q_OBJECT
    // Declared first: the controls refer to it.
    LateDesign design_{[this] { makeDesign(); }};

public:
    // `dataDir` holds bs.dat (with a trailing "/"); the window plays its ring
    // tones on `player` and reads the time from `clock`, which outlives it.
    // Every save takes `lock`, the schedule's lock, along to the new file,
    // where one is given.
    TForm1(std::string dataDir, std::unique_ptr<MediaPlayer> player, const Clock& clock,
           ScheduleLock* lock = nullptr);
    ~TForm1() override;

    // The controls and parts keep the names the window's design gives them;
    // what each is stands beside it.
    TImageList ImageList1;                                 // the rows' two pictures
    LateControl<TListView> ListView1{design_};             // the list of entries
    LateControl<QLabel> Label1{design_};                   // "标题："
    LateControl<QLineEdit> Edit1{design_};                 // the title
    LateControl<QLabel> Label2{design_};                   // "时间："
    QTimer* Timer1;                                        // the chime tick
    LateControl<TDateTimePicker> DateTimePicker1{design_}; // the time
    LateControl<QLabel> Label3{design_};                   // "铃声："
    LateControl<QLineEdit> Edit2{design_};                 // the ring tone's path
    LateControl<QPushButton> Button1{design_};             // "...": choose the ring tone
    LateControl<QPushButton> Button2{design_};             // "保  存"
    QMenu* PopupMenu1;                                     // the list's menu
    QAction* N1;                                           // "修改"
    QAction* N2;                                           // "删除"
    QAction* N3;                                           // "标记为已报时"
    // The ring-tone player; closes any open device when the window goes.
    std::unique_ptr<MediaPlayer> MediaPlayer1;
    // The ring tone's chooser. Made on first use: a file chooser watches its
    // folder from the start, which an idle program in the tray has no need of.
    QFileDialog* OpenDialog1 = nullptr;
    QSystemTrayIcon* RxTrayIcon1;                // the tray icon
    QMenu* PopupMenu2;                           // the tray icon's menu
    QAction* N4;                                 // "停止音乐"
    QAction* N5;                                 // "设置"
    QAction* N6;                                 // "关闭"
    LateControl<QPushButton> Button3{design_};   // "隐  藏"
    QAction* N7;                                 // "标记未报时"
    LateControl<TStatusBar> StatusBar1{design_}; // panel 0 the time, panel 1 the status

    void FormCreate();
    void sv();
    void Button2Click();
    void Timer1Timer();
    void Button1Click();
    void loaditm();
    void ListView1Click();
    void N1Click();
    void N5Click();
    void Button3Click();
    void N4Click();
    void N6Click();
    void RxTrayIcon1Click();
    void N2Click();
    void N3Click();
    void N7Click();

    // The schedule and the state the handlers share.
    ItemTable itms;
    std::int32_t curidx = 0;
    bool isnew = false;
    std::int32_t lastpos = 0;

    ScheduleModel& rows() { return model_; }
    // The file chooser, made the first time it is wanted.
    QFileDialog* openDialog();
    // Shows the window where it was, brings it to the front and activates it.
    void Show();
    // The window has been closed; the program is ending (a close can come
    // from the tray while the start-up error box is still open).
    bool wasClosed() const { return closed_; }
    // The wall clock was set, the time zone changed or the machine resumed:
    // the tick runs now.
    void clockChanged();

    // Makes the controls before the window is first shown, shows the time at
    // once and ticks each second while it is shown.
    void setVisible(bool visible) override;

signals:
    // The window was closed: the program ends.
    void closed();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // What the window shows that the tick and the start-up set before its
    // controls may exist: kept here, applied once when the controls are
    // made, and written through to them after.
    struct Shown {
        QString status;
        // The picker's start-up value, moved to each day the table is dated to.
        TDateTime picker = 0;
        std::optional<TDateTime> pickerDay;
    };

    // The window itself, the timer, the menus and the tray icon, made at once.
    void buildShell();
    void bindEvents();
    // The controls, made once, when first wanted; they take what the window
    // has kept for them.
    void makeDesign();
    void nameControls();
    void bindControls();
    // Sets the timer for the next tick the tick wants.
    void paceTicks();
    // Takes the selected row as the current row, `curidx`; false when no row
    // is selected, and the command stops there without a word.
    bool takeSelectedRow();
    // Marks the selected row's entry announced or pending.
    void markSelected(bool done);
    // A minimise request hides the window instead.
    void syscmd();
    TDateTime now() const { return clock_.now(); }

    void showTime(TDateTime now) override;
    void setStatusText(const AnsiString& text) override;
    void setCaption(const AnsiString& caption) override;
    void setStopEnabled(bool enabled) override;
    void showWindow() override;
    bool windowShown() const override;
    void dayChanged(TDateTime day) override;
    void chimeStarted(const AnsiString& title) override;
    void chimeEnded() override;
    void chimesMissed(const std::vector<MissedChime>& missed) override;
    void firingFailed(const AnsiString& message) override;

    const Clock& clock_;
    ScheduleFile file_;
    ScheduleModel model_;
    ToolkitHost host_;
    // What the tick did, as lines of the program's record.
    ChimeActivity record_;
    // Status panel 1 and the caption of an announcement: the tick, its watch
    // and a click on a row tell it what to show.
    StatusPanel status_;
    ChimeTick tick_;
    ClockChangeWatch clockWatch_;
    ZoneChangeWatch zoneWatch_;
    DesktopNotices notices_;
    SleepTrim sleepTrim_;
    bool closed_ = false;
    Shown shown_;
};
