#pragma once

#include "core/Clock.h"
#include "core/ItemTable.h"
#include "core/ScheduleFile.h"
#include "engine/ChimeTick.h"
#include "engine/MediaPlayer.h"
#include "ui/ScheduleModel.h"
#include "ui/TDateTimePicker.h"
#include "ui/TImageList.h"
#include "ui/TListView.h"
#include "ui/TStatusBar.h"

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
#include <string>

// The program's one window: the entry editor above, the list of entries in
// the middle, the status bar below, and the parts nobody sees: the timer,
// the menus, the file chooser, the tray icon and the ring-tone player.
class TForm1 : public QMainWindow, private ChimeView {
    Q_OBJECT
public:
    // `dataDir` holds bs.dat (with a trailing "/"); the window plays its ring
    // tones on `player` and reads the time from `clock`, which outlives it.
    TForm1(std::string dataDir, std::unique_ptr<MediaPlayer> player, const Clock& clock);
    ~TForm1() override;

    TImageList ImageList1;
    TListView* ListView1;
    QLabel* Label1;
    QLineEdit* Edit1;
    QLabel* Label2;
    QTimer* Timer1;
    TDateTimePicker* DateTimePicker1;
    QLabel* Label3;
    QLineEdit* Edit2;
    QPushButton* Button1;
    QPushButton* Button2;
    QMenu* PopupMenu1;
    QAction* N1;
    QAction* N2;
    QAction* N3;
    // Closes any open device when the window goes.
    std::unique_ptr<MediaPlayer> MediaPlayer1;
    // Made on first use: a file chooser watches its folder from the start,
    // which an idle program in the tray has no need of.
    QFileDialog* OpenDialog1 = nullptr;
    QSystemTrayIcon* RxTrayIcon1;
    QMenu* PopupMenu2;
    QAction* N4;
    QAction* N5;
    QAction* N6;
    QPushButton* Button3;
    QAction* N7;
    TStatusBar* StatusBar1;

    void FormCreate();
    void sv();
    void Button2Click();
    void Timer1Timer();
    void Button1Click();
    void additm(const TItm& itm);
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

signals:
    // The window was closed: the program ends.
    void closed();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildDesign();
    void nameControls();
    void bindEvents();
    void addLoadedRows();
    // Each entry's picture by the row image rule at `now`.
    std::vector<RowImage> rowImages(TDateTime now) const;
    // Takes the selected row as the current row, `curidx`; false when no row
    // is selected, and the command stops there without a word.
    bool takeSelectedRow();
    // Gives the selected row its picture and its entry the announced flag.
    void markSelected(RowImage image, bool done);
    // A minimise request hides the window instead.
    void syscmd();
    TDateTime now() const { return clock_.now(); }

    void setClockText(const std::string& text) override;
    AnsiString statusText() const override;
    void setStatusText(const AnsiString& text) override;
    void setCaption(const AnsiString& caption) override;
    void setStopEnabled(bool enabled) override;
    void setRowImage(std::size_t row, RowImage image) override;
    void tableRedated(TDateTime now) override;
    void showWindow() override;
    void releaseMemory() override;
    void processPendingEvents() override;

    const Clock& clock_;
    ScheduleFile file_;
    ScheduleModel model_;
    ChimeTick tick_;
    bool closed_ = false;
};
