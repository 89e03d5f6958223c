#include "app/statistics.h"

#include "support/testenv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace mivel;

// Reference values come from tests/fixtures/statistics/make_reference.py, which computes them
// with exact rational arithmetic and its own SplitMix64.
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

QJsonObject reference()
{
    static const QJsonObject doc =
        QJsonDocument::fromJson(test::readFixture(QStringLiteral("statistics/reference.json"))).object();
    return doc;
}

std::vector<double> numbers(const QJsonValue &v)
{
    std::vector<double> out;
    for (const QJsonValue &x : v.toArray())
        out.push_back(x.toDouble());
    return out;
}

Matrix matrix(const QJsonValue &v)
{
    Matrix out;
    for (const QJsonValue &row : v.toArray())
        out.push_back(numbers(row));
    return out;
}

void expectClose(const std::vector<double> &got, const std::vector<double> &want, double tolerance = 1e-9)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], tolerance * std::max(1.0, std::fabs(want[i]))) << "at " << i;
}

std::uint64_t u64(const QJsonValue &v)
{
    return v.toString().toULongLong();
}

} // namespace

TEST(Statistics, CentralValuesAndSpread)
{
    const QJsonArray cases = reference().value(QStringLiteral("central")).toArray();
    ASSERT_FALSE(cases.isEmpty()) << "reference.json missing";
    for (const QJsonValue &c : cases) {
        const auto values = numbers(c[QStringLiteral("values")]);
        EXPECT_NEAR(mean(values), c[QStringLiteral("mean")].toDouble(), 1e-12);
        EXPECT_NEAR(median(values), c[QStringLiteral("median")].toDouble(), 1e-12);
        if (c[QStringLiteral("sd")].isNull())
            EXPECT_TRUE(std::isnan(standardDeviation(values)));
        else
            EXPECT_NEAR(standardDeviation(values), c[QStringLiteral("sd")].toDouble(), 1e-12);
    }
    EXPECT_TRUE(std::isnan(mean({})));
    EXPECT_TRUE(std::isnan(median({})));
    EXPECT_TRUE(std::isnan(standardDeviation({})));
    // NaN entries sort last instead of breaking the sort.
    const std::vector<double> withNaN{kNaN, 3, 1, kNaN, 2};
    EXPECT_EQ(median(withNaN), 3);
}

TEST(Statistics, RidgeFitMatchesExactNormalEquations)
{
    const QJsonArray cases = reference().value(QStringLiteral("ridge")).toArray();
    ASSERT_EQ(cases.size(), 4);
    for (const QJsonValue &c : cases) {
        const auto model = ridgeFit(matrix(c[QStringLiteral("rows")]), numbers(c[QStringLiteral("outcomes")]),
                                    c[QStringLiteral("lambda")].toDouble());
        ASSERT_TRUE(model);
        expectClose(model->coefficients, numbers(c[QStringLiteral("coefficients")]));
        expectClose(model->means, numbers(c[QStringLiteral("means")]));
        expectClose(model->scales, numbers(c[QStringLiteral("scales")]));
        EXPECT_NEAR(model->intercept, c[QStringLiteral("intercept")].toDouble(), 1e-9);

        const QJsonArray probes = c[QStringLiteral("probes")].toArray();
        for (int i = 0; i < probes.size(); ++i) {
            const auto probe = numbers(probes[i]);
            EXPECT_NEAR(ridgePredict(probe, *model), c[QStringLiteral("predictions")][i].toDouble(), 1e-9);
            expectClose(ridgeContributions(probe, model->coefficients, model->means, model->scales, model->intercept),
                        numbers(c[QStringLiteral("contributions")][i]));
        }
    }
}

TEST(Statistics, RidgeFitRefusesWhatItCannotFit)
{
    const Matrix rows{{1, 2}, {2, 1}, {3, 5}, {4, 3}};
    const std::vector<double> y{1, 2, 3, 4};
    ASSERT_TRUE(ridgeFit(rows, y, 1.0));
    EXPECT_FALSE(ridgeFit({}, {}, 1.0));
    EXPECT_FALSE(ridgeFit(rows, std::vector<double>{1, 2, 3}, 1.0));           // outcome count differs
    EXPECT_FALSE(ridgeFit({{1, 2}, {3, 4}}, std::vector<double>{1, 2}, 1.0));  // as many features as rows
    EXPECT_FALSE(ridgeFit({{1, 2}, {2}, {3, 5}, {4, 3}}, y, 1.0));             // a short row
    EXPECT_FALSE(ridgeFit({{1, 2}, {2, 1, 7}, {3, 5}, {4, 3}}, y, 1.0));       // a long row

    // A constant feature: scale 0, coefficient 0 with a penalty, singular without one.
    const Matrix constant{{1, 7}, {2, 7}, {3, 7}, {5, 7}};
    const auto penalised = ridgeFit(constant, y, 0.5);
    ASSERT_TRUE(penalised);
    EXPECT_EQ(penalised->scales[1], 0);
    EXPECT_EQ(penalised->coefficients[1], 0);
    EXPECT_EQ(ridgeContributions(std::vector<double>{3, 1000}, penalised->coefficients, penalised->means,
                                 penalised->scales, penalised->intercept)[1],
              0);
    EXPECT_FALSE(ridgeFit(constant, y, 0.0));
}

TEST(Statistics, RidgePredictionWithShortInputsIsUndefined)
{
    const std::vector<double> coefficients{1, 2, 3};
    const std::vector<double> three{1, 1, 1};
    const std::vector<double> two{1, 1};
    EXPECT_DOUBLE_EQ(ridgePredict(std::vector<double>{2, 3, 4}, coefficients, std::vector<double>{1, 1, 1},
                                  std::vector<double>{1, 0, 2}, 10),
                     10 + 1 * 1 + 3 * 3 / 2.0);
    EXPECT_TRUE(std::isnan(ridgePredict(two, coefficients, three, three, 0)));
    EXPECT_TRUE(std::isnan(ridgePredict(three, coefficients, two, three, 0)));
    EXPECT_TRUE(std::isnan(ridgePredict(three, coefficients, three, two, 0)));
    EXPECT_TRUE(ridgeContributions(three, coefficients, three, two, 0).empty());
}

TEST(Statistics, SolvesSystemsAndRefusesBadOnes)
{
    for (const QJsonValue &c : reference().value(QStringLiteral("systems")).toArray()) {
        const auto x = solveLinearSystem(matrix(c[QStringLiteral("a")]), numbers(c[QStringLiteral("b")]));
        ASSERT_TRUE(x);
        expectClose(*x, numbers(c[QStringLiteral("x")]));
    }
    EXPECT_EQ(solveLinearSystem({}, {}), std::vector<double>{});
    EXPECT_FALSE(solveLinearSystem({{1, 2}, {2, 4}}, {1, 2}));             // singular
    EXPECT_FALSE(solveLinearSystem({{1e-13, 0}, {0, 1}}, {1, 1}));         // best pivot too small
    EXPECT_TRUE(solveLinearSystem({{1e-11, 0}, {0, 1}}, {1, 1}));
    EXPECT_FALSE(solveLinearSystem({{1, 2, 3}, {4, 5, 6}}, {1, 2}));       // not square
    EXPECT_FALSE(solveLinearSystem({{1, 2}, {3}}, {1, 2}));                // ragged
    EXPECT_FALSE(solveLinearSystem({{1, 0}, {0, 1}}, {1, 2, 3}));          // b longer than A
    EXPECT_FALSE(solveLinearSystem({{1e-10, 0}, {0, 1}}, {1e300, 1}));    // overflows
}

TEST(Statistics, SplitMix64FollowsTheReferenceStream)
{
    SplitMix64 generator(1234567);
    for (const QJsonValue &v : reference().value(QStringLiteral("splitmix1234567")).toArray())
        EXPECT_EQ(generator.next(), u64(v));
    // Seed 0 starts from the increment: the reference stream of seed 0 without its first draw.
    SplitMix64 zero(0);
    for (const QJsonValue &v : reference().value(QStringLiteral("splitmix0")).toArray())
        EXPECT_EQ(zero.next(), u64(v));
}

TEST(Statistics, PermutationPValueMatchesTheReference)
{
    for (const QJsonValue &c : reference().value(QStringLiteral("permutation")).toArray()) {
        const auto a = numbers(c[QStringLiteral("a")]);
        const auto b = numbers(c[QStringLiteral("b")]);
        const auto n = std::size_t(c[QStringLiteral("n")].toInt());
        const double p = permutationPValue(a, b, n, u64(c[QStringLiteral("seed")]));
        // (count + 1) / (n + 1) is exact: the counts must agree.
        EXPECT_DOUBLE_EQ(p, c[QStringLiteral("p")].toDouble()) << c[QStringLiteral("seed")].toString().toStdString();
    }
}

TEST(Statistics, PermutationPValueEdges)
{
    const std::vector<double> a{3, 5, 4, 6, 8, 7, 5};
    const std::vector<double> b{1, 2, 2, 3, 1, 4};
    EXPECT_EQ(permutationPValue(a, b, 300, 99), permutationPValue(a, b, 300, 99));
    EXPECT_EQ(permutationPValue(a, b, 300, 0), permutationPValue(a, b, 300, SplitMix64::kIncrement));
    EXPECT_EQ(permutationPValue(a, a, 300, 5), 1.0);
    EXPECT_EQ(permutationPValue({}, b, 300, 5), 1.0);
    EXPECT_EQ(permutationPValue(a, {}, 300, 5), 1.0);
    EXPECT_EQ(permutationPValue(a, b, 0, 5), 1.0);
}

TEST(Statistics, BenjaminiHochbergAdjustment)
{
    for (const QJsonValue &c : reference().value(QStringLiteral("bh")).toArray())
        expectClose(adjustedPValues(numbers(c[QStringLiteral("p")])), numbers(c[QStringLiteral("adjusted")]), 1e-15);
    const std::vector<double> p{0.01, 0.04, 0.03};
    expectClose(adjustedPValues(p), {0.03, 0.04, 0.04}, 1e-15);
    EXPECT_TRUE(adjustedPValues({}).empty());
    // A NaN neither breaks the sort nor spreads to the others.
    const std::vector<double> withNaN{0.01, kNaN, 0.02};
    const auto adjusted = adjustedPValues(withNaN);
    EXPECT_NEAR(adjusted[0], 0.03, 1e-15);
    EXPECT_EQ(adjusted[1], 1.0);
    EXPECT_NEAR(adjusted[2], 0.03, 1e-15);
}
