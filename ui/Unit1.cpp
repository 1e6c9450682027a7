#include "ui/Unit1.h"

#include "core/HeapTrim.h"
#include "ui/AnsiQt.h"
#include "ui/ExceptionDisplay.h"
#include "ui/SongFont.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QScrollArea>
#include <QStandardPaths>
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

TForm1::TForm1(std::string dataDir, std::unique_ptr<MediaPlayer> player, const Clock& clock)
    : MediaPlayer1(std::move(player)), clock_(clock), file_(dataDir + "bs.dat"),
      model_(itms, ImageList1, clock_), tick_(itms, lastpos, *MediaPlayer1, clock_, *this) {
    buildShell();
    bindEvents();
    ExceptionDisplay::guarded([this] { FormCreate(); });
}

TForm1::~TForm1() {
    delete PopupMenu2;
}

void TForm1::buildShell() {
    setWindowTitle(QStringLiteral("Velmora"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setWindowIcon(QIcon(QStringLiteral(":/art/velmora.svg")));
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
    RxTrayIcon1 = new QSystemTrayIcon(windowIcon(), this);
    RxTrayIcon1->setContextMenu(PopupMenu2);

    Timer1->start();
    RxTrayIcon1->show();
}

void TForm1::setVisible(bool visible) {
    if (visible) {
        design_.make();
    }
    QMainWindow::setVisible(visible);
}

void TForm1::makeDesign() {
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

    DateTimePicker1->setDateTime(pickerStart_);
    if (pickerDay_) {
        DateTimePicker1->moveToDay(*pickerDay_);
    }
    StatusBar1->setPanelText(0, QString::fromStdString(clockText_));
    StatusBar1->setPanelText(1, statusText_);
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
    setPickerStart(now());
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
    // the date, and every save stores the times relative to that day.
    tick_.setDay(dateOf(now()));
    // Entries read before a failure keep their rows, so row i stays entry i.
    try {
        file_.load(itms.entries(), tick_.day());
    } catch (...) {
        addLoadedRows();
        throw;
    }
    addLoadedRows();
}

void TForm1::addLoadedRows() {
    model_.appendRows(rowImages(now()));
}

std::vector<RowImage> TForm1::rowImages(TDateTime at) const {
    std::vector<RowImage> images;
    images.reserve(itms.size());
    for (std::size_t i = 0; i < itms.size(); ++i) {
        images.push_back(rowImage(itms[i].time, at));
    }
    return images;
}

void TForm1::additm(const TItm& itm) {
    model_.appendRows({rowImage(itm.time, now())});
}

void TForm1::sv() {
    file_.save(std::as_const(itms).entries(), tick_.day());
}

void TForm1::Timer1Timer() {
    tick_.run();
}

void TForm1::setPickerStart(TDateTime value) {
    if (design_.isMade()) {
        DateTimePicker1->setDateTime(value);
        return;
    }
    pickerStart_ = value;
    pickerDay_.reset();
}

void TForm1::movePickerToDay(TDateTime day) {
    if (design_.isMade()) {
        DateTimePicker1->moveToDay(day);
        return;
    }
    pickerDay_ = day;
}

void TForm1::setClockText(const std::string& text) {
    if (design_.isMade()) {
        StatusBar1->setPanelText(0, QString::fromStdString(text));
        return;
    }
    clockText_ = text;
}

AnsiString TForm1::statusText() const {
    return toAnsi(design_.isMade() ? StatusBar1->panelText(1) : statusText_);
}

void TForm1::setStatusText(const AnsiString& text) {
    if (design_.isMade()) {
        StatusBar1->setPanelText(1, fromAnsi(text));
        return;
    }
    statusText_ = fromAnsi(text);
}

void TForm1::setCaption(const AnsiString& caption) {
    setWindowTitle(fromAnsi(caption));
}

void TForm1::setStopEnabled(bool enabled) {
    N4->setEnabled(enabled);
}

void TForm1::setRowImage(std::size_t row, RowImage image) {
    model_.setImage(row, image);
}

void TForm1::tableRedated(TDateTime at) {
    model_.setImages(rowImages(at));
    movePickerToDay(dateOf(at));
}

void TForm1::showWindow() {
    Show();
}

void TForm1::releaseMemory() {
    trimHeap();
}

void TForm1::processPendingEvents() {
    // Clicks and keys wait for the loop: a handler they start may open a box,
    // and a box opened inside the tick would stop the tick until it closed.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
