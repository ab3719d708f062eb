/*
 * Tests an alert dialog from its default texts to its pixels: the result of each way to close it,
 * its handling of keys, its fixed size, and the border that comes with the first show. Most tests
 * set the dialog up with prepare() and run it through execAndAnswer(), whose callback acts inside
 * the modal loop and leaves its observations in captured locals, to be compared after exec() has
 * returned. The style sheet that initTestCase() installs on the application applies to the dialogs
 * of all the tests.
 */
#include "frame/customalertdialog.h"
#include "resources/paxendoresources.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>

namespace {

// OneButton hides the negative button; TwoButtons leaves the dialog as it was constructed.
enum class Form { OneButton, TwoButtons };

} // namespace

// Lets a Form be stored in a QVariant, which test data columns need. The macro must stand at
// global scope, so the unnamed namespace is closed around it.
Q_DECLARE_METATYPE(Form)

namespace {

// Prepares the dialog the way every caller does before exec().
void prepare(CustomAlertDialog &dialog, const QString &text, Form form)
{
    dialog.setAlertText(text);
    // This has to precede adjustSize(): a layout leaves hidden widgets out of its size hint, so
    // hiding the button later would keep the room for it.
    if (form == Form::OneButton)
        dialog.hideNegativeButton();
    dialog.adjustSize();
    dialog.setFixedSize(dialog.size());
}

// Looks the button up by object name. The result is null when no such child exists, and the
// callers use it unchecked.
QPushButton *button(CustomAlertDialog &dialog, const char *name)
{
    return dialog.findChild<QPushButton *>(QLatin1String(name));
}

// Runs the dialog modally and acts on it once it is on screen and has the
// keyboard focus.
int execAndAnswer(CustomAlertDialog &dialog, std::function<void()> answer)
{
    // The timer is set before exec() but fires only once the dialog's own event loop runs. The
    // result -1 differs from both accepted (1) and rejected (0), so a dialog that never became
    // active cannot pass for an answered one.
    QTimer::singleShot(0, &dialog, [&dialog, answer] {
        if (QTest::qWaitForWindowActive(&dialog))
            answer();
        else
            dialog.done(-1);
    });
    return dialog.exec();
}

// Gives the widget's rectangle in the coordinates of its window, so that it can be used to pick
// pixels from a grab of the whole dialog.
QRect geometryInDialog(const QWidget *widget)
{
    return QRect(widget->mapTo(widget->window(), QPoint()), widget->size());
}

QColor pixel(const QImage &image, int x, int y)
{
    return image.pixelColor(x, y);
}

} // namespace

class tst_CustomAlertDialog : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void formAndDefaults();
    void resultOfEachWayOut_data();
    void resultOfEachWayOut();
    void escapeAndReturnDoNothing_data();
    void escapeAndReturnDoNothing();
    void keypadEnterClicksTheFocusedButton_data();
    void keypadEnterClicksTheFocusedButton();
    void sizeIsFixedAndTextUnwrapped();
    void firstShowMakesItFrameless();
    void windowStateSetsMargins_data();
    void windowStateSetsMargins();
    void looksAsStyled();
};

void tst_CustomAlertDialog::initTestCase()
{
    // Redirects the standard paths to test locations, away from the user's own settings and data.
    QStandardPaths::setTestModeEnabled(true);
    initPaxendoResources();
    QFile sheet(QStringLiteral(":/qss/stylesheet/alert.qss"));
    QVERIFY(sheet.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
}

void tst_CustomAlertDialog::formAndDefaults()
{
    CustomAlertDialog dialog;
    QCOMPARE(dialog.objectName(), QStringLiteral("CustomAlertDialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Paxendo 알림"));
    QCOMPARE(dialog.size(), QSize(474, 229));
    // Unlike winId(), internalWinId() does not create a native window, so this shows that the
    // constructor has already made one. Other tests use windowHandle() before the first show and
    // depend on that.
    QVERIFY(dialog.internalWinId());
    QVERIFY(dialog.windowHandle());

    const auto *label = dialog.findChild<QLabel *>(QStringLiteral("alertLabel"));
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("ID와 비밀번호를 다시 확인해 주세요."));
    QVERIFY(!label->wordWrap());
    QCOMPARE(label->alignment(), Qt::AlignCenter);
    QCOMPARE(button(dialog, "positiveButton")->text(), QStringLiteral("확인"));
    QCOMPARE(button(dialog, "negativeButton")->text(), QStringLiteral("취소"));
    QCOMPARE(button(dialog, "positiveButton")->size(), QSize(104, 32));
    for (const char *name : { "leftBar", "frameAlert" })
        QVERIFY2(dialog.findChild<QFrame *>(QLatin1String(name)), name);

    dialog.setPositiveButtonText(QStringLiteral("종료"));
    dialog.setNegativeButtonText(QStringLiteral("아니오"));
    QCOMPARE(button(dialog, "positiveButton")->text(), QStringLiteral("종료"));
    QCOMPARE(button(dialog, "negativeButton")->text(), QStringLiteral("아니오"));
}

void tst_CustomAlertDialog::resultOfEachWayOut_data()
{
    QTest::addColumn<Form>("form");
    // An empty name stands for closing the window instead of clicking a button.
    QTest::addColumn<QByteArray>("clicked");
    QTest::addColumn<int>("result");

    QTest::newRow("one button, acknowledged")
        << Form::OneButton << QByteArray("positiveButton") << 1;
    QTest::newRow("one button, closed by the window system")
        << Form::OneButton << QByteArray() << 0;
    QTest::newRow("two buttons, positive") << Form::TwoButtons << QByteArray("positiveButton") << 1;
    QTest::newRow("two buttons, negative") << Form::TwoButtons << QByteArray("negativeButton") << 0;
    QTest::newRow("two buttons, closed by the window system")
        << Form::TwoButtons << QByteArray() << 0;
}

void tst_CustomAlertDialog::resultOfEachWayOut()
{
    QFETCH(Form, form);
    QFETCH(QByteArray, clicked);
    QFETCH(int, result);

    CustomAlertDialog dialog;
    prepare(dialog, QStringLiteral("프로그램을 종료하시겠습니까?"), form);
    // The dialog is not on screen yet, so isVisible() would be false for either form;
    // isVisibleTo() tells whether the button would show along with the dialog.
    QCOMPARE(button(dialog, "negativeButton")->isVisibleTo(&dialog), form == Form::TwoButtons);
    const int answer = execAndAnswer(dialog, [&dialog, clicked] {
        // Closing the QWindow, rather than calling a method of the dialog, makes the request
        // arrive as a close event from outside.
        if (clicked.isEmpty())
            dialog.windowHandle()->close();
        else
            QTest::mouseClick(button(dialog, clicked.constData()), Qt::LeftButton);
    });
    QCOMPARE(answer, result);
}

void tst_CustomAlertDialog::escapeAndReturnDoNothing_data()
{
    QTest::addColumn<Form>("form");
    QTest::addColumn<int>("key");

    QTest::newRow("one button, Escape") << Form::OneButton << int(Qt::Key_Escape);
    QTest::newRow("one button, Return") << Form::OneButton << int(Qt::Key_Return);
    QTest::newRow("two buttons, Escape") << Form::TwoButtons << int(Qt::Key_Escape);
    QTest::newRow("two buttons, Return") << Form::TwoButtons << int(Qt::Key_Return);
}

// The key goes to the button that has the focus, where a dialog's buttons
// would take Return as a click and Escape would reach QDialog's reject().
void tst_CustomAlertDialog::escapeAndReturnDoNothing()
{
    QFETCH(Form, form);
    QFETCH(int, key);

    CustomAlertDialog dialog;
    prepare(dialog, QStringLiteral("선택된 목록을 삭제하시겠습니까?"), form);
    bool stayedOpen = false;
    bool focusOnButton = false;
    // The callback only records what it sees. A failing QVERIFY in here would return from the
    // lambda alone and leave the modal loop running.
    const int answer = execAndAnswer(dialog, [&] {
        QWidget *focused = QApplication::focusWidget();
        focusOnButton = qobject_cast<QPushButton *>(focused) != nullptr;
        QTest::keyClick(focused ? focused : &dialog, Qt::Key(key));
        stayedOpen = dialog.isVisible();
        // Ends the dialog with 1 if the key left it open. The result alone would not be enough: a
        // Return taken as a click on the positive button would give 1 too, which is why stayedOpen
        // is checked as well.
        QTest::mouseClick(button(dialog, "positiveButton"), Qt::LeftButton);
    });
    QVERIFY(focusOnButton);
    QVERIFY(stayedOpen);
    QCOMPARE(answer, 1);
}

void tst_CustomAlertDialog::keypadEnterClicksTheFocusedButton_data()
{
    QTest::addColumn<Form>("form");
    QTest::addColumn<int>("result");
    // The first row relies on the positive button having the focus from the start. The second
    // moves the focus to the negative button, so that 0 proves the key went to the focused button
    // and not to a fixed one.
    QTest::newRow("one button") << Form::OneButton << 1;
    QTest::newRow("two buttons, focus moved to the second") << Form::TwoButtons << 0;
}

void tst_CustomAlertDialog::keypadEnterClicksTheFocusedButton()
{
    QFETCH(Form, form);
    QFETCH(int, result);

    CustomAlertDialog dialog;
    prepare(dialog, QStringLiteral("선택된 목록을 삭제하시겠습니까?"), form);
    const int answer = execAndAnswer(dialog, [&] {
        if (form == Form::TwoButtons)
            button(dialog, "negativeButton")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
        // Without this the modal loop would never end when the key is ignored; -1 matches neither
        // expected result.
        if (dialog.isVisible())
            dialog.done(-1); // Enter did nothing
    });
    QCOMPARE(answer, result);
}

// Messages are never wrapped: a long one makes a wider dialog of the same
// height, and whatever adjustSize() gives stays fixed through the show (with
// the border around it).
void tst_CustomAlertDialog::sizeIsFixedAndTextUnwrapped()
{
    const QString longText = QStringLiteral("업로드할 파일을 찾을 수 없습니다. 파일이 옮겨졌거나 "
                                            "삭제되었는지 확인한 뒤 다시 시도해 주세요.");
    CustomAlertDialog shortDialog;
    prepare(shortDialog, QStringLiteral("완료"), Form::OneButton);
    CustomAlertDialog longDialog;
    prepare(longDialog, longText, Form::OneButton);

    const QFontMetrics metrics(longDialog.findChild<QLabel *>()->font());
    // The text has to fit on one line with 164 pixels (8 + 2 * 78) beside it: a message 500 pixels
    // wide needs a dialog at least 664 wide.
    QVERIFY(longDialog.width() >= metrics.horizontalAdvance(longText) + 8 + 2 * 78);
    QVERIFY(longDialog.width() > shortDialog.width());
    QCOMPARE(longDialog.height(), shortDialog.height());

    // Taken before the show, because the first show enlarges the dialog.
    const QSize fixed = longDialog.size();
    QCOMPARE(longDialog.minimumSize(), fixed);
    QCOMPARE(longDialog.maximumSize(), fixed);
    QSize shownSize;
    QSize shownMinimum;
    QSize shownMaximum;
    execAndAnswer(longDialog, [&] {
        shownSize = longDialog.size();
        shownMinimum = longDialog.minimumSize();
        shownMaximum = longDialog.maximumSize();
        longDialog.accept();
    });
    // The one-pixel border comes on top of what the contents need.
    QCOMPARE(shownSize, fixed + QSize(2, 2));
    // The limits must grow together with the size, or the dialog would no longer be fixed: 600 by
    // 229 before the show becomes 602 by 231 for the size, the minimum and the maximum.
    QCOMPARE(shownMinimum, shownSize);
    QCOMPARE(shownMaximum, shownSize);
}

void tst_CustomAlertDialog::firstShowMakesItFrameless()
{
    CustomAlertDialog dialog;
    prepare(dialog, QStringLiteral("확인해 주세요."), Form::OneButton);
    // Before the first show the native window still has its normal frame and the contents have no
    // margin to hold a border.
    QVERIFY(!(dialog.windowHandle()->flags() & Qt::FramelessWindowHint));
    QCOMPARE(dialog.contentsMargins(), QMargins());

    execAndAnswer(dialog, [&dialog] { dialog.accept(); });
    // The QWindow and the QWidget keep separate flags, and setting one on the QWindow alone does
    // not reach the widget, so both are checked.
    QVERIFY(dialog.windowHandle()->flags() & Qt::FramelessWindowHint);
    QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(dialog.contentsMargins(), QMargins(1, 1, 1, 1));
}

void tst_CustomAlertDialog::windowStateSetsMargins_data()
{
    using States = QVector<Qt::WindowState>;
    // The states are applied in order, and the margin is the one expected after the last of them.
    QTest::addColumn<States>("states");
    QTest::addColumn<int>("margin");

    QTest::newRow("maximised") << States { Qt::WindowMaximized } << 0;
    QTest::newRow("full screen") << States { Qt::WindowFullScreen } << 0;
    QTest::newRow("restored") << States { Qt::WindowMaximized, Qt::WindowNoState } << 1;
    QTest::newRow("minimised keeps the border") << States { Qt::WindowMinimized } << 1;
    // Differs from the row above only in what came before: minimising leaves the margin as the
    // previous state had set it, 1 after normal and 0 after maximised.
    QTest::newRow("minimised keeps no border")
        << States { Qt::WindowMaximized, Qt::WindowMinimized } << 0;
}

void tst_CustomAlertDialog::windowStateSetsMargins()
{
    using States = QVector<Qt::WindowState>;
    QFETCH(States, states);
    QFETCH(int, margin);

    CustomAlertDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Each call replaces the whole state, so minimising after maximising also clears the maximised
    // flag. The expected 0 can then only come from the earlier change.
    for (Qt::WindowState state : states)
        dialog.setWindowState(state);
    QCOMPARE(dialog.contentsMargins(), QMargins(margin, margin, margin, margin));
}

// Active: a black one-pixel border (the colourisation area is none here)
// around the blue bar and the white frame; inactive: a grey border.
void tst_CustomAlertDialog::looksAsStyled()
{
    CustomAlertDialog dialog;
    dialog.setPositiveButtonText(QStringLiteral("예"));
    dialog.setNegativeButtonText(QStringLiteral("아니오"));
    prepare(dialog, QStringLiteral("선택된 목록을 삭제하시겠습니까?"), Form::TwoButtons);
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));

    // grab() renders the widget itself and not the screen, so a border found here is painted by
    // the dialog and not by a window manager.
    const QImage active = dialog.grab().toImage();
    const int w = active.width();
    const int h = active.height();
    QCOMPARE(pixel(active, 0, h / 2), QColor(Qt::black));
    QCOMPARE(pixel(active, w - 1, h / 2), QColor(Qt::black));
    QCOMPARE(pixel(active, w / 2, 0), QColor(Qt::black));
    QCOMPARE(pixel(active, w / 2, h - 1), QColor(Qt::black));
    QCOMPARE(pixel(active, 4, h / 2), QColor(0x4F, 0x7A, 0xFA));
    QCOMPARE(pixel(active, 20, 20), QColor(Qt::white));

    const QRect positive = geometryInDialog(button(dialog, "positiveButton"));
    const QRect negative = geometryInDialog(button(dialog, "negativeButton"));
    QVERIFY(positive.right() < negative.left());
    const int frameCentre
        = geometryInDialog(dialog.findChild<QFrame *>(QStringLiteral("frameAlert"))).center().x();
    // QRect::right() is the last column inside, hence the + 1. With a left of 100 and a right of
    // 317 the middle is 418 / 2 = 209. One pixel of tolerance absorbs the rounding here and in
    // center().
    QVERIFY(qAbs((positive.left() + negative.right() + 1) / 2 - frameCentre) <= 1);
    QCOMPARE(pixel(active, positive.left() + 4, positive.center().y()), QColor(0x4F, 0x7A, 0xFA));
    // The negative button is sampled on its outermost column, the positive one four pixels further
    // in.
    QCOMPARE(pixel(active, negative.left(), negative.center().y()), QColor(0xD9, 0xD9, 0xDB));

    // Activating a second window takes the activation from the dialog, and the grab must wait
    // until that has happened to show the inactive border.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QCOMPARE(pixel(dialog.grab().toImage(), 0, h / 2), QColor(0x80, 0x80, 0x80));
}

QTEST_MAIN(tst_CustomAlertDialog)
#include "tst_customalertdialog.moc"
