#include <QCheckBox>
#include <QPushButton>
#include <QSysInfo>

#include "PgServer.h"
#include "SortRig.h"
#include "tst_cellswin.h"

namespace {

const QByteArray TwoCells = "38.2 3.912 A\n52.0 3.900 B\n";
const QStringList Quick = {"--bounce", "2", "--hold-ms", "1800", "--open-ms", "700"};

QLabel* ServerLine(SortCells* window) {
    return window->findChild<QLabel*>(QStringLiteral("LblServer"));
}

void ChooseServer(SortRig& rig, const QString& address) {
    rig.rig.dialogs.inputs.enqueue(address);
    rig.window->findChild<QPushButton*>(QStringLiteral("BtnServer"))->click();
}

NewMeasurement OtherBench(const QString& id, const QString& host, const QString& port) {
    NewMeasurement m;
    m.cellId = id;
    m.time = QDateTime::currentDateTime();
    m.milliohms = 41.5;
    m.volts = 3.95;
    m.ohmText = QStringLiteral("41.50");
    m.ohmUnit = QStringLiteral("mOhm");
    m.voltText = QStringLiteral("3.950");
    m.session = QStringLiteral("elsewhere");
    m.host = host;
    m.port = port;
    return m;
}

}  // namespace

void TestSortServer::chosenByAddress_data() {
    QTest::addColumn<QString>("address");  // "SERVER": the test database's own
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("said");

    QTest::newRow("the server") << "SERVER" << true << "";
    QTest::newRow("a file name") << "cells.sqlite" << false << "is not a server's address";
    QTest::newRow("a password in it")
        << "postgresql://sorter:secret@127.0.0.1/cells" << false << "password";
}

// A server named by its address takes the captures; an address it cannot be is refused, and
// the inventory open before stays.
void TestSortServer::chosenByAddress() {
    KELVO_SKIP_WITHOUT_PG();
    QFETCH(QString, address);
    QFETCH(bool, opens);
    QFETCH(QString, said);
    PgTestDatabase db;
    QVERIFY2(db.isReady(), qPrintable(db.error()));
    SortRig rig(TwoCells, Quick + QStringList{"--cells", "4"});
    QVERIFY2(rig.open(), qPrintable(rig.sim->errorText()));
    if (address == u"SERVER") {
        address = db.uri();
    }
    ChooseServer(rig, address);
    QCOMPARE(rig.rig.dialogs.prompts.size(), 1);
    QVERIFY(rig.rig.dialogs.prompts.first().prompt.contains(QLatin1String("postgresql://")));
    if (!opens) {
        QCOMPARE(rig.rig.dialogs.messages.size(), 1);
        QVERIFY2(rig.rig.dialogs.messages.first().text.contains(said),
                 qPrintable(rig.rig.dialogs.messages.first().text));
        QCOMPARE(rig.window->inventory().location(), rig.inventoryPath());
        return;
    }
    QVERIFY(rig.rig.dialogs.messages.isEmpty());
    QVERIFY(rig.window->inventory().isServer());
    QCOMPARE(rig.window->findChild<QLabel*>(QStringLiteral("LblInventory"))->text(), address);
    QVERIFY(rig.waitRows(2, 30000));
    for (const SessionRow& row : rig.table().all()) {
        const std::optional<Measurement> stored = Stored(address, row.uuid);
        QVERIFY(stored);
        QCOMPARE(stored->host, QSysInfo::machineHostName());
    }
    QVERIFY(!Stored(rig.inventoryPath(), rig.table().all().first().uuid));
}

// The server stops in the middle of a session: the window says so in one line and goes on;
// when it is back, the line says so, and the captures kept meanwhile are on it, once each.
void TestSortServer::awayAndBack() {
    KELVO_SKIP_WITHOUT_PG();
    PgPrivateCluster cluster;
    QVERIFY2(cluster.isReady(), qPrintable(cluster.error()));
    SortRig rig(TwoCells, Quick + QStringList{"--cells", "12"});
    QVERIFY2(rig.open(), qPrintable(rig.sim->errorText()));
    ChooseServer(rig, cluster.uri());
    QVERIFY(rig.window->inventory().isOnline());
    QVERIFY(rig.waitRows(1, 30000));
    QVERIFY2(cluster.stop(), qPrintable(cluster.error()));
    const int before = rig.rows();
    QVERIFY(rig.waitRows(before + 2, 40000));
    QLabel* line = ServerLine(rig.window);
    QVERIFY(line->isVisible());
    QVERIFY2(line->text().contains(QLatin1String("cannot be reached")), qPrintable(line->text()));
    QVERIFY(!line->text().contains(u'\n'));
    QVERIFY(rig.rig.dialogs.messages.isEmpty());

    QVERIFY2(cluster.start(), qPrintable(cluster.error()));
    QVERIFY2(
        QTest::qWaitFor([&] { return line->text().contains(QLatin1String("is back")); }, 30000),
        qPrintable(line->text()));
    QVERIFY(rig.window->inventory().isOnline());
    QCOMPARE(rig.window->inventory().waiting(), 0);
    Inventory server;
    QVERIFY2(server.open(cluster.uri()), qPrintable(server.error()));
    const QVector<Measurement> stored = server.recentMeasurements(1000);
    for (const SessionRow& row : rig.table().all()) {
        QCOMPARE(std::count_if(stored.cbegin(), stored.cend(),
                               [&](const Measurement& m) { return m.uuid == row.uuid; }),
                 1);
    }
}

// Asked for, the other benches' latest captures are listed with their bench; this bench's own
// never are.
void TestSortServer::otherBenchesShown() {
    KELVO_SKIP_WITHOUT_PG();
    PgTestDatabase db;
    QVERIFY2(db.isReady(), qPrintable(db.error()));
    {
        Inventory setup;
        QVERIFY2(setup.open(db.uri()), qPrintable(setup.error()));
        QVERIFY(!setup
                     .add(OtherBench(QStringLiteral("Z1"), QStringLiteral("bench-9"),
                                     QStringLiteral("COM2")))
                     .isEmpty());
        // The same machine at another meter is another bench.
        QVERIFY(!setup
                     .add(OtherBench(QStringLiteral("Z2"), QSysInfo::machineHostName(),
                                     QStringLiteral("COM99")))
                     .isEmpty());
    }
    SortRig rig(TwoCells, Quick + QStringList{"--cells", "4"});
    QVERIFY2(rig.open(), qPrintable(rig.sim->errorText()));
    ChooseServer(rig, db.uri());
    QVERIFY(rig.waitRows(1, 30000));
    auto* choice = rig.window->findChild<QCheckBox*>(QStringLiteral("ChkOthers"));
    auto* view = rig.window->findChild<QTableView*>(QStringLiteral("TblOthers"));
    QVERIFY(!view->isVisible());
    choice->click();
    QVERIFY(view->isVisible());
    const BenchesTable& others = rig.window->others();
    QCOMPARE(others.rowCount(), 2);
    QStringList benches;
    for (int row = 0; row < others.rowCount(); ++row) {
        benches << others.index(row, BenchesTable::BenchColumn).data().toString();
        QCOMPARE(others.index(row, BenchesTable::VerdictColumn).data().toString(),
                 QStringLiteral("PASS"));
    }
    QStringList expected{QSysInfo::machineHostName() + QStringLiteral(":COM99"),
                         QStringLiteral("bench-9:COM2")};
    benches.sort();
    expected.sort();
    QCOMPARE(benches, expected);
    choice->click();
    QVERIFY(!view->isVisible());
}
