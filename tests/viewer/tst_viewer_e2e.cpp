#include <QtTest>
class TestStub : public QObject { Q_OBJECT };
QTEST_MAIN(TestStub)
#include "tst_viewer_e2e.moc"
