#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include "CliProcess.h"
#include "PgServer.h"
#include "SimProcess.h"
#include "core/cells/DatabaseLocation.h"
#include "core/cells/Inventory.h"
#include "core/cells/Journal.h"
#include "tst_pg.h"

namespace {

// A machine of its own for the child: its journal lives under this data folder.
QProcessEnvironment Machine(const QTemporaryDir& home) {
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    return environment;
}

// The measurements on the server and how many UUIDs among them differ; -1 when unreachable.
int Count(const QString& uri, int* distinct = nullptr) {
    const auto location = DatabaseLocation::Parse(uri, nullptr);
    int count = -1;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("count"));
        location->configure(db);
        QSqlQuery query(db);
        if (db.open() &&
            query.exec(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT uuid) FROM "
                                      "measurements")) &&
            query.next()) {
            count = query.value(0).toInt();
            if (distinct) {
                *distinct = query.value(1).toInt();
            }
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("count"));
    return count;
}

QStringList Ids(const CliProcess& cli) {
    QStringList ids;
    for (const QString& line : cli.outLines()) {
        ids << QJsonDocument::fromJson(line.toUtf8())
                   .object()
                   .value(QLatin1String("id"))
                   .toString();
    }
    return ids;
}

const QStringList SimSort = {"--sort", "random",   "--hold-ms", "900",      "--open-ms",
                             "500",    "--bounce", "2",         "--period", "100"};

}  // namespace

void TestPgCommandLine::initMakesTheSchema() {
    KELVO_SKIP_WITHOUT_PG();
    PgTestDatabase db;
    QVERIFY2(db.isReady(), qPrintable(db.error()));
    QTemporaryDir home;
    for (int run = 0; run < 2; ++run) {
        CliProcess cli({"cells", "init", "--db", db.uri()}, {}, Machine(home));
        QCOMPARE(cli.finish(), 0);
        QVERIFY2(
            cli.err().contains(QStringLiteral("schema version %1").arg(Inventory::SchemaVersion)),
            qPrintable(cli.err()));
    }
    QCOMPARE(Count(db.uri()), 0);
    CliProcess refused({"cells", "init", "--db", "postgresql://sorter:secret@localhost/cells"}, {},
                       Machine(home));
    QCOMPARE(refused.finish(), 1);
    QVERIFY2(refused.err().contains(QLatin1String("PGPASSWORD")), qPrintable(refused.err()));
    QVERIFY(!refused.err().contains(QLatin1String("secret")));
}

void TestPgCommandLine::twoBenchesSortIntoOnePrefix() {
    KELVO_SKIP_WITHOUT_PG();
    PgTestDatabase db;
    QVERIFY2(db.isReady(), qPrintable(db.error()));
    constexpr int Cells = 6;
    SimProcess simA(SimSort + QStringList{"--seed", "1"});
    SimProcess simB(SimSort + QStringList{"--seed", "2"});
    QVERIFY2(simA.isReady() && simB.isReady(), qPrintable(simA.errorText() + simB.errorText()));
    QTemporaryDir homeA;
    QTemporaryDir homeB;
    const QStringList sort = {"sort",     "--db",    db.uri(),
                              "--prefix", "C",       "--format",
                              "json",     "--count", QString::number(Cells)};
    CliProcess a(sort, simA.path(), Machine(homeA));
    CliProcess b(sort, simB.path(), Machine(homeB));
    QCOMPARE(a.finish(60000), 0);
    QCOMPARE(b.finish(60000), 0);
    const QStringList ids = Ids(a) + Ids(b);
    QCOMPARE(ids.size(), 2 * Cells);
    QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), 2 * Cells);
    for (const QString& id : ids) {
        QVERIFY2(id.startsWith(u'C'), qPrintable(id));
    }
    int distinct = 0;
    QCOMPARE(Count(db.uri(), &distinct), 2 * Cells);
    QCOMPARE(distinct, 2 * Cells);
}

void TestPgCommandLine::sortGoesOnWhileServerAway() {
    KELVO_SKIP_WITHOUT_PG();
    PgPrivateCluster cluster;
    QVERIFY2(cluster.isReady(), qPrintable(cluster.error()));
    constexpr int Cells = 6;
    SimProcess sim(SimSort + QStringList{"--seed", "3"});
    QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
    QTemporaryDir home;
    CliProcess cli(
        {"sort", "--db", cluster.uri(), "--format", "json", "--count", QString::number(Cells)},
        sim.path(), Machine(home));
    QVERIFY2(cli.waitFor([&] { return cli.outLines().size() >= 2; }, 30000), qPrintable(cli.err()));
    QVERIFY2(cluster.stop(), qPrintable(cluster.error()));
    QVERIFY2(cli.waitFor([&] { return cli.outLines().size() >= 4; }, 30000), qPrintable(cli.err()));
    QVERIFY2(cli.err().contains(QLatin1String("cannot be reached")), qPrintable(cli.err()));
    QVERIFY2(cluster.start(), qPrintable(cluster.error()));
    QCOMPARE(cli.finish(60000), 0);
    // The last captures may have gone straight up; what was kept went up before the end.
    QVERIFY2(cli.err().contains(QLatin1String("is back")), qPrintable(cli.err()));
    // One line for the time away, one for its end, however many captures fell in between.
    QCOMPARE(cli.err().count(QLatin1String("cannot be reached")), 1);
    QCOMPARE(cli.err().count(QLatin1String("is back")), 1);
    QVERIFY2(!cli.err().contains(QLatin1String("kept on this bench for the server")),
             qPrintable(cli.err()));
    const QStringList ids = Ids(cli);
    QCOMPARE(ids.size(), Cells);
    QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), Cells);
    int distinct = 0;
    QCOMPARE(Count(cluster.uri(), &distinct), Cells);
    QCOMPARE(distinct, Cells);
}

void TestPgCommandLine::uploadKilledHalfWayAndRunAgain() {
    KELVO_SKIP_WITHOUT_PG();
    PgTestDatabase db;
    QVERIFY2(db.isReady(), qPrintable(db.error()));
    {
        Inventory schema;
        QVERIFY2(schema.open(db.uri()), qPrintable(schema.error()));
    }
    QTemporaryDir home;
    constexpr int Kept = 3000;
    {
        // The child's journal, as a bench left it after a long time away.
        const QByteArray before = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
        const QString file = Journal::LocationFor(*DatabaseLocation::Parse(db.uri(), nullptr));
        qputenv("XDG_DATA_HOME", before);
        Journal journal;
        QVERIFY2(journal.open(file), qPrintable(journal.error()));
        for (int i = 0; i < Kept; ++i) {
            NewMeasurement m;
            m.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
            m.cellId = QStringLiteral("K%1").arg(i, 5, 10, QLatin1Char('0'));
            m.time = QDateTime::fromMSecsSinceEpoch(1700000000000 + i * 1000);
            m.milliohms = 40;
            m.volts = 3.9;
            m.session = QStringLiteral("away");
            QVERIFY(journal.addCapture(m, QString()));
        }
    }
    {
        CliProcess first({"cells", "upload", "--db", db.uri()}, {}, Machine(home));
        QVERIFY2(first.waitFor([&] { return Count(db.uri()) > 0; }, 60000),
                 qPrintable(first.err()));
        first.signal(SIGKILL);
        QCOMPARE(first.finish(), -1);
    }
    const int partial = Count(db.uri());
    QVERIFY2(partial > 0 && partial < Kept, qPrintable(QString::number(partial)));
    CliProcess again({"cells", "upload", "--db", db.uri()}, {}, Machine(home));
    QCOMPARE(again.finish(120000), 0);
    QVERIFY2(again.err().contains(QLatin1String("nothing kept on this machine waits")),
             qPrintable(again.err()));
    int distinct = 0;
    QCOMPARE(Count(db.uri(), &distinct), Kept);
    QCOMPARE(distinct, Kept);
}
