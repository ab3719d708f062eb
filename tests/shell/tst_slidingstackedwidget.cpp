/*
 * Checks a stacked widget whose page changes are animated: when the current index changes, from
 * which side a page arrives, what happens to requests made during a slide or past the ends, and
 * how long the animations last. One widget with three pages serves the whole run. init() puts its
 * settings and first page back before each test function and data row, and cleanup() waits until
 * no animation is left, so that no slide runs on into the next test. The tests start a slide and
 * wait with the QTRY macros, which run the event loop that the animations need.
 */
#include "shell/slidingstackedwidget.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QTest>

// Lets a direction be stored in a QVariant, which is how QTest keeps the cells of a data table.
Q_DECLARE_METATYPE(SlidingStackedWidget::t_direction)

// Three pages in a 300 x 200 container; the pages record where they were
// moved to, which tells the direction of a slide.
class tst_SlidingStackedWidget : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void slideChangesIndexThenSignalsOnce();
    void secondSlideDuringSlideIsDropped();
    void slideToCurrentPageEmitsNothing();
    void directionOfSlide_data();
    void directionOfSlide();
    void nextAndPreviousStopAtTheEndsWithoutWrap();
    void wrapGoesRoundTheEnds();
    void fadesLastHalfTheSpeed_data();
    void fadesLastHalfTheSpeed();
    void leavingPageGoesBackAfterSlide();

private:
    SlidingStackedWidget *m_stack = nullptr;
    // Filled in the order of addWidget(), so m_pages[i] is the page at index i.
    QWidget *m_pages[3] = {};
};

void tst_SlidingStackedWidget::initTestCase()
{
    qRegisterMetaType<SlidingStackedWidget::t_direction>();
    m_stack = new SlidingStackedWidget();
    // The start positions expected in directionOfSlide_data() rest on this size: 300 off for a
    // horizontal slide, 200 off for a vertical one.
    m_stack->resize(300, 200);
    for (QWidget *&page : m_pages) {
        page = new QWidget();
        m_stack->addWidget(page);
    }
    // A page's isVisible() is true only while its window is shown, and
    // slideChangesIndexThenSignalsOnce() relies on it.
    m_stack->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_stack));
}

// Back to the first page with the construction settings, short slides.
void tst_SlidingStackedWidget::init()
{
    m_stack->setSpeed(60);
    m_stack->setAnimation(QEasingCurve::OutQuart);
    m_stack->setVerticalMode(false);
    m_stack->setWrap(false);
    m_stack->setCurrentIndex(0);
}

// A test that ends during a slide lets it finish first.
void tst_SlidingStackedWidget::cleanup()
{
    // Looked for by the base class, so that an animation group counts as well as the property
    // animations.
    QTRY_VERIFY(m_stack->findChildren<QAbstractAnimation *>().isEmpty());
}

void tst_SlidingStackedWidget::cleanupTestCase()
{
    delete m_stack;
}

void tst_SlidingStackedWidget::slideChangesIndexThenSignalsOnce()
{
    // Holds the current index at each signal: { 1 } means that the signal came once and that the
    // index had already changed by then.
    QList<int> indexWhenFinished;
    // As the connection's context object it ends the connection when the function returns. It is
    // declared after the list and so destroyed before it, which keeps the lambda from reaching a
    // list that is gone.
    QObject receiver;
    connect(m_stack, &SlidingStackedWidget::animationFinished, &receiver,
        [&] { indexWhenFinished.append(m_stack->currentIndex()); });
    m_stack->slideInIdx(1);
    // While the slide runs, the leaving page is still the current one.
    QCOMPARE(m_stack->currentIndex(), 0);
    QTRY_COMPARE(indexWhenFinished, QList<int> { 1 });
    QCOMPARE(m_stack->currentIndex(), 1);
    QVERIFY(m_pages[1]->isVisible());
    QVERIFY(!m_pages[0]->isVisible());
}

void tst_SlidingStackedWidget::secondSlideDuringSlideIsDropped()
{
    QSignalSpy finished(m_stack, &SlidingStackedWidget::animationFinished);
    m_stack->slideInIdx(1);
    // No event loop runs between the two calls, so the first slide is still under way here.
    m_stack->slideInIdx(2);
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(m_stack->currentIndex(), 1);
    // Nothing was queued: no further slide started when the first ended.
    QTRY_VERIFY(m_stack->findChildren<QPropertyAnimation *>().isEmpty());
    // A queued slide to page 2 would have added a second signal and changed the index to 2.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(m_stack->currentIndex(), 1);
}

void tst_SlidingStackedWidget::slideToCurrentPageEmitsNothing()
{
    QSignalSpy finished(m_stack, &SlidingStackedWidget::animationFinished);
    // init() made page 0 current, so both ways of asking, by index and by widget, name the page
    // already shown.
    m_stack->slideInIdx(0);
    m_stack->slideInWgt(m_pages[0], SlidingStackedWidget::MoveUp);
    QCOMPARE(m_pages[0]->graphicsEffect(), nullptr);
    // The widget is idle again: a real slide still starts.
    m_stack->slideInIdx(2);
    // A signal from either of the earlier calls would end this wait too soon, and the next line
    // would then still find index 0.
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(m_stack->currentIndex(), 2);
}

// The arriving page starts one width or height off on the side it comes from.
void tst_SlidingStackedWidget::directionOfSlide_data()
{
    // "start" is the current page before the slide, "request" the index passed in, which may be
    // out of range, and "arriving" the page that must come in.
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("request");
    QTest::addColumn<SlidingStackedWidget::t_direction>("direction");
    QTest::addColumn<int>("arriving");
    QTest::addColumn<QPoint>("arrivingStart");

    QTest::newRow("forward horizontal moves left")
        << false << 0 << 1 << SlidingStackedWidget::Automatic << 1 << QPoint(300, 0);
    QTest::newRow("backward horizontal moves right")
        << false << 2 << 1 << SlidingStackedWidget::Automatic << 1 << QPoint(-300, 0);
    QTest::newRow("forward vertical moves down")
        << true << 0 << 1 << SlidingStackedWidget::Automatic << 1 << QPoint(0, -200);
    QTest::newRow("backward vertical moves up")
        << true << 2 << 1 << SlidingStackedWidget::Automatic << 1 << QPoint(0, 200);
    // From 1 to 0 the automatic choice would be up, starting at y = 200; the requested MoveDown
    // starts the page at y = -200 instead.
    QTest::newRow("explicit direction against the order")
        << true << 1 << 0 << SlidingStackedWidget::MoveDown << 0 << QPoint(0, -200);
    // With three pages, 3 is one past the last index and brings in page 0. In these wrapping rows
    // the direction passed is the opposite of the one expected: MoveRight would start the page at
    // x = -300, but it must come from x = 300.
    QTest::newRow("count wraps to 0 moving left")
        << false << 1 << 3 << SlidingStackedWidget::MoveRight << 0 << QPoint(300, 0);
    QTest::newRow("count wraps to 0 moving down")
        << true << 1 << 3 << SlidingStackedWidget::MoveUp << 0 << QPoint(0, -200);
    // Here -1 brings in page 2, which starts at x = -300 although MoveLeft was passed.
    QTest::newRow("-1 wraps to the last moving right")
        << false << 0 << -1 << SlidingStackedWidget::MoveLeft << 2 << QPoint(-300, 0);
    QTest::newRow("-1 wraps to the last moving up")
        << true << 0 << -1 << SlidingStackedWidget::MoveDown << 2 << QPoint(0, 200);
}

void tst_SlidingStackedWidget::directionOfSlide()
{
    QFETCH(bool, vertical);
    QFETCH(int, start);
    QFETCH(int, request);
    QFETCH(SlidingStackedWidget::t_direction, direction);
    QFETCH(int, arriving);
    QFETCH(QPoint, arrivingStart);

    m_stack->setCurrentIndex(start);
    m_stack->setVerticalMode(vertical);
    m_stack->setSpeed(400);
    QSignalSpy finished(m_stack, &SlidingStackedWidget::animationFinished);
    m_stack->slideInIdx(request, direction);
    // Read before the event loop runs again, so slideInIdx() itself must have put the page at its
    // start.
    QCOMPARE(m_pages[arriving]->pos(), arrivingStart);
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(m_stack->currentIndex(), arriving);
    QCOMPARE(m_pages[arriving]->pos(), QPoint(0, 0));
}

void tst_SlidingStackedWidget::nextAndPreviousStopAtTheEndsWithoutWrap()
{
    QSignalSpy finished(m_stack, &SlidingStackedWidget::animationFinished);
    // Page 0 has no page before it and wrap is off, so the call returns false and starts nothing;
    // the same holds for the next page after 2.
    QVERIFY(!m_stack->slideInPrev());
    m_stack->setCurrentIndex(2);
    QVERIFY(!m_stack->slideInNext());
    QCOMPARE(finished.count(), 0);
    QVERIFY(m_stack->slideInPrev());
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(m_stack->currentIndex(), 1);
}

void tst_SlidingStackedWidget::wrapGoesRoundTheEnds()
{
    m_stack->setWrap(true);
    m_stack->setCurrentIndex(2);
    QSignalSpy finished(m_stack, &SlidingStackedWidget::animationFinished);
    QVERIFY(m_stack->slideInNext());
    // The first slide must be over before the next request, since a request during a slide is
    // dropped.
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(m_stack->currentIndex(), 0);
    QVERIFY(m_stack->slideInPrev());
    QTRY_COMPARE(finished.count(), 2);
    QCOMPARE(m_stack->currentIndex(), 2);
}

void tst_SlidingStackedWidget::fadesLastHalfTheSpeed_data()
{
    QTest::addColumn<int>("speed");
    QTest::addColumn<QEasingCurve::Type>("easing");
    QTest::newRow("work views") << 200 << QEasingCurve::Linear;
    QTest::newRow("pages of the window") << 650 << QEasingCurve::OutQuart;
}

// The slide's animations hang off the container; the fades animate the
// opacity effects of the two pages.
void tst_SlidingStackedWidget::fadesLastHalfTheSpeed()
{
    QFETCH(int, speed);
    QFETCH(QEasingCurve::Type, easing);
    m_stack->setSpeed(speed);
    m_stack->setAnimation(easing);
    m_stack->slideInIdx(1);

    // Collected right after the call, while all the animations still exist, and grouped by
    // property: one duration for each of the two pages.
    QMap<QByteArray, QList<int>> durations;
    for (QPropertyAnimation *animation : m_stack->findChildren<QPropertyAnimation *>()) {
        durations[animation->propertyName()].append(animation->duration());
        // The easing set on the widget shapes the movement only. Just the OutQuart row can tell
        // this apart, as both curves are linear in the other.
        if (animation->propertyName() == "pos")
            QCOMPARE(animation->easingCurve().type(), easing);
        else
            QCOMPARE(animation->easingCurve().type(), QEasingCurve::Linear);
    }
    // For a speed of 650 this expects two movements of 650 ms and two fades of 325 ms.
    QCOMPARE(durations.value("pos"), QList<int>({ speed, speed }));
    QCOMPARE(durations.value("opacity"), QList<int>({ speed / 2, speed / 2 }));
    QVERIFY(m_pages[0]->graphicsEffect());
    QVERIFY(m_pages[1]->graphicsEffect());
    // Each effect goes when its fade ends, before the movement does.
    QTRY_VERIFY(!m_pages[0]->graphicsEffect() && !m_pages[1]->graphicsEffect());
    QTRY_COMPARE(m_stack->currentIndex(), 1);
    QTRY_VERIFY(m_stack->findChildren<QPropertyAnimation *>().isEmpty());
}

void tst_SlidingStackedWidget::leavingPageGoesBackAfterSlide()
{
    QSignalSpy finished(m_stack, &SlidingStackedWidget::animationFinished);
    m_stack->slideInIdx(1);
    QTRY_COMPARE(finished.count(), 1);
    // The slide carried this page out of the container; afterwards it must stand at the origin
    // again, hidden.
    QCOMPARE(m_pages[0]->pos(), QPoint(0, 0));
    QVERIFY(m_pages[0]->isHidden());
}

QTEST_MAIN(tst_SlidingStackedWidget)
#include "tst_slidingstackedwidget.moc"
