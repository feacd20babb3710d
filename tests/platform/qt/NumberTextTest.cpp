#include "platform/qt/NumberText.h"

#include <gtest/gtest.h>
#include <QLocale>

#include <cmath>
#include <cstring>
#include <string>

namespace {

class NumberTextTest : public testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
    void TearDown() override { QLocale::setDefault(saved_); }

private:
    QLocale saved_;
};

struct TextCase {
    double value;
    const char* text;
};

TEST_F(NumberTextTest, WritesGeneralDecimalForm) {
    const TextCase cases[] = {
        {16.0, "16"},
        {31.0, "31"},
        {15.5, "15.5"},
        {0.0, "0"},
        {-0.0, "0"},
        {0.1234, "0.1234"},
        {123456.789, "123456.789"},
        {-2.5, "-2.5"},
        // At most 15 significant digits, then trailing zeros dropped.
        {0.1 + 0.2, "0.3"},
        {2.000000000000001, "2"},
        {1234567.123456789, "1234567.12345679"},
        {123456789012345678.0, "123456789012346000"},
        // Never an exponent.
        {1e20, "100000000000000000000"},
        {0.0000001, "0.0000001"},
        {0.000123456789012345678, "0.000123456789012346"},
        {99999.99999999999999, "100000"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(GeneralNumberText(c.value).toStdString(), c.text) << c.text;
}

// Leaves digits wherever the next call's locals will lie, as an earlier,
// deeper call may have done; the asm keeps the stores from being dropped.
[[gnu::noinline]] void FillStackWithDigits() {
    char filler[32768];
    std::memset(filler, '9', sizeof filler);
    asm volatile("" : : "r"(filler) : "memory");
}

TEST_F(NumberTextTest, ReadsOnlyTheCharactersItFormatted) {
    const TextCase cases[] = {
        {16.0, "16"},
        {1.0 / 3.0, "0.333333333333333"},
        {1234.5, "1234.5"},
        {0.00012, "0.00012"},
    };
    for (const TextCase& c : cases) {
        FillStackWithDigits();
        const QString text = GeneralNumberText(c.value);
        EXPECT_EQ(text.toStdString(), c.text) << c.text;
    }
}

TEST_F(NumberTextTest, UsesTheDefaultLocalesSeparatorWithoutGrouping) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(GeneralNumberText(15.5).toStdString(), "15,5");
    EXPECT_EQ(GeneralNumberText(123456.789).toStdString(), "123456,789");
    EXPECT_EQ(GeneralNumberText(16.0).toStdString(), "16");
}

TEST_F(NumberTextTest, NamesValuesThatAreNotNumbers) {
    EXPECT_EQ(GeneralNumberText(std::nan("")).toStdString(), "NAN");
    EXPECT_EQ(GeneralNumberText(INFINITY).toStdString(), "INF");
    EXPECT_EQ(GeneralNumberText(-INFINITY).toStdString(), "-INF");
}

}  // namespace
