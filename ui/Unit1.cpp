#include "ui/Unit1.h"

#include "core/system/HeapTrim.h"
#include "core/system/UserFolders.h"
#include "engine/MissedChime.h"
#include "ui/AnsiQt.h"
#include "ui/BoxOwner.h"
#include "ui/ExceptionDisplay.h"
#include "ui/SongFont.h"
#include "ui/TrayArt.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QScrollArea>
#include <QStandardPaths>
#include <cstdlib>
#include <utility>

namespace {

template <class W> W* place(QWidget* parent, int left, int top, int width, int height) {
    auto* w = new W(parent);
    w->setGeometry(left, top, width, height);
    return w;
}

QLabel* label(QWidget* parent, const char* text, int left, int top) {
    auto* l = place<QLabel>(parent, left, top, 48, 16);
    l->setText(QString::fromUtf8(text));
    return l;
}

QPushButton* button(QWidget* parent, const char* text, int left, int top, int width, int height) {
    auto* b = place<QPushButton>(parent, left, top, width, height);
    b->setText(QString::fromUtf8(text));
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

QAction* item(QMenu* menu, const char* caption) {
    return menu->addAction(QString::fromUtf8(caption));
}

// A command's handler as a slot: a failure ends the handler in the error display.
auto guardedSlot(TForm1* form, void (TForm1::*handler)()) {
    return [form, handler] { ExceptionDisplay::guarded([&] { (form->*handler)(); }); };
}

} // namespace

TForm1::TForm1(std::string dataDir, std::unique_ptr<MediaPlayer> player, const Clock& clock,
               ScheduleLock* lock)
    : MediaPlayer1(std::move(player)), clock_(clock),
      file_(dataDir + "bs.dat", stateLocation([](const char* name) { return std::getenv(name); }),
            lock),
      model_(itms, ImageList1, clock_), status_(*this),
      tick_(itms, lastpos, *MediaPlayer1, clock_, *this, status_, host_, record_) {
    buildShell();
    bindEvents();
    setBoxFallbackOwner(this);
    ExceptionDisplay::guarded([this] { FormCreate(); });
}

TForm1::~TForm1() {
    setBoxFallbackOwner(nullptr);
    delete PopupMenu2;
}

void TForm1::buildShell() {
    setWindowTitle(QStringLiteral("Velmora"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setFont(songFont(12));
    move(192, 114);
    resize(383, 446);

    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);

    PopupMenu1 = new QMenu(this);
    N1 = item(PopupMenu1, "修改");
    N2 = item(PopupMenu1, "删除");
    N3 = item(PopupMenu1, "标记为已报时");
    N7 = item(PopupMenu1, "标记未报时");

    // The tray's menu belongs to no window: a box that the window owns blocks
    // the window, not the tray.
    PopupMenu2 = new QMenu;
    N5 = item(PopupMenu2, "设置");
    N4 = item(PopupMenu2, "停止音乐");
    N6 = item(PopupMenu2, "关闭");
    N4->setEnabled(false);
    RxTrayIcon1 = new QSystemTrayIcon(trayArt(), this);
    RxTrayIcon1->setContextMenu(PopupMenu2);

    Timer1->start();
    RxTrayIcon1->show();
}

void TForm1::setVisible(bool visible) {
    const bool wasVisible = isVisible();
    if (visible) {
        design_.make();
    }
    QMainWindow::setVisible(visible);
    if (visible == wasVisible) {
        return;
    }
    if (visible) {
        // The clock shows at once, and from now on each second.
        showTime(now());
        paceTicks();
    } else {
        // What the window drew with is given back.
        trimHeap();
    }
}

void TForm1::makeDesign() {
    // The window's icon is drawn from vector art; the tray's comes ready made.
    setWindowIcon(QIcon(QStringLiteral(":/art/velmora.svg")));
    // The controls sit at fixed places; a client area smaller than they
    // reach gets scroll bars.
    auto* scroller = new QScrollArea(this);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setFocusPolicy(Qt::NoFocus);
    auto* client = new QWidget;
    client->setFixedSize(356, 418);
    scroller->setWidget(client);
    setCentralWidget(scroller);

    ListView1 = place<TListView>(client, 20, 196, 336, 222);
    ListView1->setModel(&model_);
    Label1 = label(client, "标题：", 34, 17);
    Edit1 = place<QLineEdit>(client, 93, 13, 226, 24);
    Label2 = label(client, "时间：", 37, 60);
    DateTimePicker1 = new TDateTimePicker(clock_, client);
    DateTimePicker1->setGeometry(94, 55, 147, 24);
    Label3 = label(client, "铃声：", 36, 101);
    Edit2 = place<QLineEdit>(client, 93, 99, 226, 20);
    Edit2->setFont(songFont(9));
    Button1 = button(client, "...", 329, 92, 27, 29);
    Button2 = button(client, "保  存", 99, 154, 88, 37);
    Button3 = button(client, "隐  藏", 241, 154, 88, 37);
    StatusBar1 = new TStatusBar(this);
    StatusBar1->setFont(QApplication::font());
    StatusBar1->setFixedHeight(24);
    setStatusBar(StatusBar1);

    setTabOrder(ListView1, Edit1);
    setTabOrder(Edit1, DateTimePicker1);
    setTabOrder(DateTimePicker1, Edit2);
    setTabOrder(Edit2, Button1);
    setTabOrder(Button1, Button2);
    setTabOrder(Button2, Button3);
    ListView1->setFocus();

    nameControls();
    bindControls();

    DateTimePicker1->setDateTime(shown_.picker);
    if (shown_.pickerDay) {
        DateTimePicker1->moveToDay(*shown_.pickerDay);
    }
    StatusBar1->setPanelText(1, shown_.status);
}

QFileDialog* TForm1::openDialog() {
    if (!OpenDialog1) {
        OpenDialog1 = new QFileDialog(this);
        OpenDialog1->setOption(QFileDialog::DontUseNativeDialog);
        OpenDialog1->setOption(QFileDialog::HideNameFilterDetails);
        OpenDialog1->setFileMode(QFileDialog::AnyFile);
        OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
        // The desktop's own sounds come as Ogg, FLAC and Opus; the player
        // plays them all.
        OpenDialog1->setNameFilter(
            QStringLiteral("音乐文件 (*.wav *.mp3 *.wma *.ogg *.oga *.flac *.opus)"));
        OpenDialog1->setWindowModality(Qt::WindowModal);
        // It first opens in the user's music folder, else in the home; later
        // it opens where it was last left.
        const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
        OpenDialog1->setDirectory(!music.isEmpty() && QFileInfo(music).isDir() ? music
                                                                               : QDir::homePath());
    }
    return OpenDialog1;
}

void TForm1::bindEvents() {
    // Qt delivers no timeout of a timer while its own handler runs, so the
    // tick never waits for a box: a failed firing's error box is opened and
    // the tick ends, and the next tick comes while the box is open.
    connect(Timer1, &QTimer::timeout, this,
            [this] { ExceptionDisplay::guardedWithoutWaiting([this] { Timer1Timer(); }); });
    connect(&clockWatch_, &ClockChangeWatch::woken, this, &TForm1::clockChanged);
    connect(&zoneWatch_, &ZoneChangeWatch::changed, this, &TForm1::clockChanged);
    connect(&notices_, &DesktopNotices::stopRequested, this, guardedSlot(this, &TForm1::N4Click));
    connect(N1, &QAction::triggered, this, guardedSlot(this, &TForm1::N1Click));
    connect(N2, &QAction::triggered, this, guardedSlot(this, &TForm1::N2Click));
    connect(N3, &QAction::triggered, this, guardedSlot(this, &TForm1::N3Click));
    connect(N7, &QAction::triggered, this, guardedSlot(this, &TForm1::N7Click));
    connect(N4, &QAction::triggered, this, guardedSlot(this, &TForm1::N4Click));
    connect(N5, &QAction::triggered, this, guardedSlot(this, &TForm1::N5Click));
    connect(N6, &QAction::triggered, this, guardedSlot(this, &TForm1::N6Click));
    connect(RxTrayIcon1, &QSystemTrayIcon::activated, this,
            [this, click = guardedSlot(this, &TForm1::RxTrayIcon1Click)](
                QSystemTrayIcon::ActivationReason why) {
                if (why == QSystemTrayIcon::Trigger) {
                    click();
                }
            });
}

void TForm1::bindControls() {
    connect(Button1, &QPushButton::clicked, this, guardedSlot(this, &TForm1::Button1Click));
    connect(Button2, &QPushButton::clicked, this, guardedSlot(this, &TForm1::Button2Click));
    connect(Button3, &QPushButton::clicked, this, guardedSlot(this, &TForm1::Button3Click));
    connect(ListView1, &TListView::Click, this, guardedSlot(this, &TForm1::ListView1Click));
    connect(ListView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        PopupMenu1->popup(ListView1->viewport()->mapToGlobal(at));
    });
}

void TForm1::FormCreate() {
    shown_.picker = now();
    shown_.pickerDay.reset();
    if (design_.isMade()) {
        DateTimePicker1->setDateTime(shown_.picker);
    }
    isnew = true;
    curidx = -1;
    loaditm();
    lastpos = MediaPlayer1->Position();
}

void TForm1::loaditm() {
    // Only one program serves this schedule, so whatever a save of ours
    // left half-done beside it can go.
    file_.removeLeftovers();
    // The table is dated to the day of the load; the tick moves it on with
    // the date, and every save stores the times relative to the table's day.
    // The list's rows follow the table, those read before a failure included.
    itms.load(dateOf(now()),
              [this](TItmArray& entries, TDateTime day) { file_.load(entries, day); });
}

void TForm1::sv() {
    file_.save(itms.entries(), itms.day());
    trimHeap();
}

void TForm1::Timer1Timer() {
    tick_.run();
    paceTicks();
}

void TForm1::clockChanged() {
    ExceptionDisplay::guardedWithoutWaiting([this] { Timer1Timer(); });
}

void TForm1::paceTicks() {
    const int seconds = isVisible() ? 1 : tick_.secondsToNextTick();
    // A sleep ends on the second the tick planned; the tick each second
    // may come a little early or late, as the toolkit lines timers up.
    const Qt::TimerType type = seconds > 1 ? Qt::PreciseTimer : Qt::CoarseTimer;
    if (Timer1->interval() != seconds * 1000 || Timer1->timerType() != type) {
        Timer1->setTimerType(type);
        Timer1->start(seconds * 1000);
    }
    // Watched half a second beyond, so that the timer ends an ordinary sleep
    // and the watch is armed anew before it goes off.
    clockWatch_.watchFor(seconds + 0.5);
    // Hidden and with nothing near, the program sleeps for most of the time,
    // and what it runs when it wakes is a small part of its code.
    sleepTrim_.setTrimming(!isVisible() && seconds > 1);
}

void TForm1::showTime(TDateTime at) {
    if (isVisible()) {
        StatusBar1->setPanelText(0, QString::fromStdString(formatTime(at)));
    }
}

void TForm1::setStatusText(const AnsiString& text) {
    shown_.status = fromAnsi(text);
    if (design_.isMade()) {
        StatusBar1->setPanelText(1, shown_.status);
    }
}

void TForm1::setCaption(const AnsiString& caption) {
    setWindowTitle(fromAnsi(caption));
}

void TForm1::setStopEnabled(bool enabled) {
    N4->setEnabled(enabled);
}

void TForm1::dayChanged(TDateTime day) {
    shown_.pickerDay = day;
    if (design_.isMade()) {
        DateTimePicker1->moveToDay(day);
    }
}

void TForm1::showWindow() {
    Show();
}

bool TForm1::windowShown() const {
    return isVisible();
}

void TForm1::chimeStarted(const AnsiString& title) {
    // With a tray, its menu stops the sound; without one, the notification does.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        notices_.postChime(fromAnsi(title));
    }
}

void TForm1::chimeEnded() {
    notices_.closeChime();
}

void TForm1::chimesMissed(const std::vector<MissedChime>& missed) {
    QStringList lines;
    for (const AnsiString& line : missedLines(missed)) {
        lines.push_back(fromAnsi(line));
    }
    notices_.postMissed(lines);
}

void TForm1::firingFailed(const AnsiString& message) {
    ExceptionDisplay::openFiringFailure(message);
}
