/*
 * Qt Test cases for the note model: the values a default note has after normalise, how normalise
 * clamps out-of-range values, and how whole_number_from and real_number_from turn QVariant values
 * into numbers or throw std::invalid_argument. Each data-driven slot has a _data partner that adds
 * named rows, and the slot fetches them by column name.
 */
#include <QtTest>

#include "models/note.h"

class TestNote : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Normalises first, so every checked value must already lie inside the ranges normalise
    // enforces.
    void defaults() {
        Note note;
        note.normalise();
        QVERIFY(!note.id.has_value());
        QCOMPARE(note.content, QString(""));
        QCOMPARE(note.background_color, QString("#FFF4A8"));
        QCOMPARE(note.text_color, QString("#222222"));
        QCOMPARE(note.font_size, 18);
        QCOMPARE(note.bold, false);
        QCOMPARE(note.opacity, 1.0);
        QCOMPARE(note.x, 120);
        QCOMPARE(note.y, 120);
        QCOMPARE(note.width, 380);
        QCOMPARE(note.height, 300);
    }

    void normalisation_data() {
        QTest::addColumn<int>("font_size");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("expected_font_size");
        QTest::addColumn<double>("expected_opacity");
        QTest::addColumn<int>("expected_size");
        // Row zero: font size 0 and size 0 rise to 1, and opacity 1.7 falls to 1.0; row negative
        // shows opacity -0.3 rising to 0.0.
        QTest::newRow("zero") << 0 << 1.7 << 0 << 1 << 1.0 << 1;
        QTest::newRow("negative") << -4 << -0.3 << -20 << 1 << 0.0 << 1;
        // Values already in range, including a width and height of 5000, come back unchanged.
        QTest::newRow("kept") << 72 << 0.05 << 5000 << 72 << 0.05 << 5000;
    }

    void normalisation() {
        QFETCH(int, font_size);
        QFETCH(double, opacity);
        QFETCH(int, size);
        Note note;
        note.font_size = font_size;
        note.opacity = opacity;
        note.width = size;
        note.height = size;
        // x is set out of view to show that normalise leaves the position alone: it stays -50.
        note.x = -50;
        note.normalise();
        QTEST(note.font_size, "expected_font_size");
        QTEST(note.opacity, "expected_opacity");
        QTEST(note.width, "expected_size");
        QTEST(note.height, "expected_size");
        QCOMPARE(note.x, -50);
    }

    void conversions_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("whole");
        // Fractions are cut toward zero, 12.9 to 12 and -2.5 to -2; text is trimmed before
        // parsing, and true counts as 1.
        QTest::newRow("fraction cut toward zero") << QVariant(12.9) << 12;
        QTest::newRow("negative fraction") << QVariant(-2.5) << -2;
        QTest::newRow("decimal text") << QVariant(QString(" 18 ")) << 18;
        QTest::newRow("flag") << QVariant(true) << 1;
        QTest::newRow("stored integer") << QVariant(qlonglong(5)) << 5;
    }

    void conversions() {
        QFETCH(QVariant, value);
        QTEST(whole_number_from(value), "whole");
    }

    void values_that_are_no_number_fail_data() {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("word") << QVariant(QString("abc"));
        // Text holding a fraction fails even when its value is whole, as 18.0 is.
        QTest::newRow("fraction as text") << QVariant(QString("18.0"));
        QTest::newRow("bytes") << QVariant(QByteArray("\x01\x02"));
    }

    void values_that_are_no_number_fail() {
        QFETCH(QVariant, value);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, whole_number_from(value));
    }

    void real_numbers() {
        // real_number_from accepts decimal text and stored integers alike, and unparsable text
        // throws as in whole_number_from.
        QCOMPARE(real_number_from(QVariant(QString("0.85"))), 0.85);
        QCOMPARE(real_number_from(QVariant(qlonglong(1))), 1.0);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, real_number_from(QVariant(QString("x"))));
    }
};

QTEST_GUILESS_MAIN(TestNote)
#include "test_note.moc"
