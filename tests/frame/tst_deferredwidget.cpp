/*
 * Tests a placeholder widget that is given a builder function and calls it late. Counted supplies
 * a builder that counts its calls and returns a label with a known object name, so the tests can
 * tell whether, and how often, the content was made.
 */
#include "frame/deferredwidget.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

// The stand-in builds its widget at its first show, or when asked, and only
// once; the widget then fills it and shows with it.
class tst_DeferredWidget : public QObject {
    Q_OBJECT

private slots:
    void buildsOnceAtTheFirstShow_data();
    void buildsOnceAtTheFirstShow();
    void builtWidgetFillsTheStandIn();
};

namespace {

struct Counted {
    int builds = 0;
    DeferredWidget::Builder builder()
    {
        return [this](QWidget *parent) {
            ++builds;
            auto *label = new QLabel(QStringLiteral("내용"), parent);
            label->setObjectName(QStringLiteral("built"));
            return label;
        };
    }
};

} // namespace

void tst_DeferredWidget::buildsOnceAtTheFirstShow_data()
{
    QTest::addColumn<bool>("askedBeforeShow");
    QTest::newRow("shown") << false;
    QTest::newRow("asked for, then shown") << true;
}

void tst_DeferredWidget::buildsOnceAtTheFirstShow()
{
    QFETCH(bool, askedBeforeShow);
    Counted counted;
    QWidget page;
    new QVBoxLayout(&page);
    auto *standIn = new DeferredWidget(counted.builder(), &page);
    page.layout()->addWidget(standIn);
    // The spy has to be connected before anything can trigger the build, or it would miss the
    // signal.
    QSignalSpy built(standIn, &DeferredWidget::fireBuilt);
    QCOMPARE(counted.builds, 0);
    QVERIFY(!standIn->content());
    QVERIFY(!page.findChild<QLabel *>(QStringLiteral("built")));

    if (askedBeforeShow)
        QCOMPARE(standIn->build()->objectName(), QStringLiteral("built"));
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // A second show and one more build() each offer a chance to build again; the counts below must
    // stay at 1.
    page.hide();
    page.show();
    standIn->build();

    QCOMPARE(counted.builds, 1);
    QCOMPARE(built.count(), 1);
    QCOMPARE(built.at(0).at(0).value<QWidget *>(), standIn->content());
    QVERIFY(standIn->content()->isVisible());
}

void tst_DeferredWidget::builtWidgetFillsTheStandIn()
{
    Counted counted;
    QWidget page;
    auto *layout = new QVBoxLayout(&page);
    auto *standIn = new DeferredWidget(counted.builder(), &page);
    standIn->setFixedHeight(120);
    layout->addWidget(standIn);
    page.resize(300, 200);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));

    // Layouts settle through the event loop, so the geometry is polled.
    QTRY_COMPARE(standIn->content()->geometry(), standIn->rect());
    QCOMPARE(standIn->height(), 120);
}

QTEST_MAIN(tst_DeferredWidget)
#include "tst_deferredwidget.moc"
