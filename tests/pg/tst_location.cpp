#include <QTest>

#include "core/cells/DatabaseLocation.h"
#include "tst_pg.h"

void TestDatabaseLocation::parse_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("server");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("option");  // one option the result holds
    QTest::addColumn<QString>("error");   // part of the refusal; empty: accepted

    QTest::newRow("file") << "/home/a/cells.sqlite" << false << "" << -1 << ""
                          << ""
                          << ""
                          << "";
    QTest::newRow("relative file") << "cells.sqlite" << false << "" << -1 << ""
                                   << ""
                                   << ""
                                   << "";
    QTest::newRow("nothing") << "" << false << "" << -1 << ""
                             << ""
                             << ""
                             << "no database";
    QTest::newRow("issue's example")
        << "postgresql://sorter@shop-server/cells" << true << "shop-server" << -1 << "sorter"
        << "cells"
        << "connect_timeout=5"
        << "";
    QTest::newRow("short scheme") << "postgres://shop/cells" << true << "shop" << -1 << ""
                                  << "cells"
                                  << ""
                                  << "";
    QTest::newRow("port") << "postgresql://sorter@127.0.0.1:5433/cells" << true << "127.0.0.1"
                          << 5433 << "sorter"
                          << "cells"
                          << ""
                          << "";
    QTest::newRow("IPv6 and port") << "postgresql://[::1]:5433/cells" << true << "::1" << 5433 << ""
                                   << "cells"
                                   << ""
                                   << "";
    QTest::newRow("IPv6 alone") << "postgresql://[fe80::1]/cells" << true << "fe80::1" << -1 << ""
                                << "cells"
                                << ""
                                << "";
    QTest::newRow("socket folder encoded") << "postgresql://%2Fvar%2Frun%2Fpostgresql/cells" << true
                                           << "/var/run/postgresql" << -1 << ""
                                           << "cells"
                                           << ""
                                           << "";
    QTest::newRow("socket folder as parameter")
        << "postgresql://sorter@/cells?host=/tmp/pg/socket&port=5432" << true << "/tmp/pg/socket"
        << 5432 << "sorter"
        << "cells"
        << ""
        << "";
    QTest::newRow("everything defaulted") << "postgresql://" << true << "" << -1 << ""
                                          << ""
                                          << ""
                                          << "";
    QTest::newRow("encoded user and database")
        << "postgresql://bench%20one@shop/cells%2F2" << true << "shop" << -1 << "bench one"
        << "cells/2"
        << ""
        << "";
    QTest::newRow("parameters override")
        << "postgresql://a@shop/x?user=b&dbname=y&port=6000" << true << "shop" << 6000 << "b"
        << "y"
        << ""
        << "";
    QTest::newRow("further keyword passed on")
        << "postgresql://shop/cells?sslmode=require" << true << "shop" << -1 << ""
        << "cells"
        << "sslmode=require"
        << "";
    QTest::newRow("own timeout kept")
        << "postgresql://shop/cells?connect_timeout=30" << true << "shop" << -1 << ""
        << "cells"
        << "connect_timeout=30"
        << "";
    QTest::newRow("blank in a value quoted")
        << "postgresql://shop/cells?application_name=bench%20one" << true << "shop" << -1 << ""
        << "cells"
        << "application_name='bench one'"
        << "";
    QTest::newRow("quote in a value escaped")
        << "postgresql://shop/cells?application_name=o'k" << true << "shop" << -1 << ""
        << "cells"
        << "application_name='o\\'k'"
        << "";
    QTest::newRow("password in user part")
        << "postgresql://sorter:secret@shop/cells" << true << "" << -1 << ""
        << ""
        << ""
        << "password";
    QTest::newRow("empty password in user part")
        << "postgresql://sorter:@shop/cells" << true << "" << -1 << ""
        << ""
        << ""
        << "password";
    QTest::newRow("password parameter")
        << "postgresql://shop/cells?password=secret" << true << "" << -1 << ""
        << ""
        << ""
        << "password";
    QTest::newRow("several hosts") << "postgresql://a,b/cells" << true << "" << -1 << ""
                                   << ""
                                   << ""
                                   << "several hosts";
    QTest::newRow("several hosts as parameter")
        << "postgresql:///cells?host=a,b" << true << "" << -1 << ""
        << ""
        << ""
        << "several hosts";
    QTest::newRow("port not a number") << "postgresql://shop:abc/cells" << true << "" << -1 << ""
                                       << ""
                                       << ""
                                       << "bad port";
    QTest::newRow("port out of range") << "postgresql://shop:70000/cells" << true << "" << -1 << ""
                                       << ""
                                       << ""
                                       << "bad port";
    QTest::newRow("port zero parameter")
        << "postgresql://shop/cells?port=0" << true << "" << -1 << ""
        << ""
        << ""
        << "bad port";
    QTest::newRow("unclosed bracket") << "postgresql://[::1/cells" << true << "" << -1 << ""
                                      << ""
                                      << ""
                                      << "without its ]";
    QTest::newRow("text after bracket") << "postgresql://[::1]x/cells" << true << "" << -1 << ""
                                        << ""
                                        << ""
                                        << "after its host";
    QTest::newRow("nameless parameter") << "postgresql://shop/cells?=1" << true << "" << -1 << ""
                                        << ""
                                        << ""
                                        << "no name";
    QTest::newRow("semicolon in a value")
        << "postgresql://shop/cells?application_name=a%3Bb" << true << "" << -1 << ""
        << ""
        << ""
        << "\";\"";
}

void TestDatabaseLocation::parse() {
    QFETCH(QString, text);
    QFETCH(bool, server);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, user);
    QFETCH(QString, database);
    QFETCH(QString, option);
    QFETCH(QString, error);

    QCOMPARE(DatabaseLocation::IsServerUri(text), server);
    QString why;
    const auto location = DatabaseLocation::Parse(text, &why);
    if (!error.isEmpty()) {
        QVERIFY2(!location, "accepted");
        QVERIFY2(why.contains(error), qPrintable(why));
        // A refused password is never repeated in the message.
        QVERIFY(!why.contains(QLatin1String("secret")));
        return;
    }
    QVERIFY2(location, qPrintable(why));
    QCOMPARE(location->isServer(), server);
    if (!server) {
        QCOMPARE(location->file, text);
        QCOMPARE(location->driver(), QStringLiteral("QSQLITE"));
        return;
    }
    QCOMPARE(location->driver(), QStringLiteral("QPSQL"));
    QCOMPARE(location->host, host);
    QCOMPARE(location->port, port);
    QCOMPARE(location->user, user);
    QCOMPARE(location->database, database);
    if (!option.isEmpty()) {
        QVERIFY2(location->options.split(QLatin1Char(';')).contains(option),
                 qPrintable(location->options));
    }
    // Each keyword once, whatever was given.
    QStringList keys;
    for (const QString& pair : location->options.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        keys << pair.section(QLatin1Char('='), 0, 0);
    }
    QCOMPARE(keys.removeDuplicates(), 0);
}

void TestDatabaseLocation::uriForReadsBack() {
    const QString given = QStringLiteral(
        "postgresql://bench%20one@/cells?host=/tmp/a%20b/socket&port=5432&application_name=x%20y");
    const auto location = DatabaseLocation::Parse(given, nullptr);
    QVERIFY(location);
    const auto again =
        DatabaseLocation::Parse(location->uriFor(QStringLiteral("other db")), nullptr);
    QVERIFY(again);
    QCOMPARE(again->host, location->host);
    QCOMPARE(again->port, location->port);
    QCOMPARE(again->user, location->user);
    QCOMPARE(again->database, QStringLiteral("other db"));
    QCOMPARE(again->options, location->options);
}
