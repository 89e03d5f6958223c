#include "app/statistics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <utility>

namespace mivel {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A strict weak order for doubles that puts NaN after every number; plain < on a list with NaN
// breaks the sort's preconditions.
bool lessNaNLast(double a, double b)
{
    if (std::isnan(a))
        return false;
    return std::isnan(b) || a < b;
}

bool shorterThan(std::span<const double> list, std::size_t count)
{
    return list.size() < count;
}

} // namespace

double mean(std::span<const double> values)
{
    if (values.empty())
        return kNaN;
    return std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
}

double median(std::span<const double> values)
{
    if (values.empty())
        return kNaN;
    std::vector<double> sorted(values.begin(), values.end());
    std::sort(sorted.begin(), sorted.end(), lessNaNLast);
    const std::size_t mid = sorted.size() / 2;
    if (sorted.size() % 2 == 1)
        return sorted[mid];
    return (sorted[mid - 1] + sorted[mid]) / 2.0;
}

double standardDeviation(std::span<const double> values)
{
    if (values.size() < 2)
        return kNaN;
    const double m = mean(values);
    double squares = 0;
    for (double v : values)
        squares += (v - m) * (v - m);
    return std::sqrt(squares / double(values.size() - 1));
}

std::optional<RidgeModel> ridgeFit(const Matrix &rows, std::span<const double> outcomes, double lambda)
{
    const std::size_t count = rows.size();
    if (count == 0 || outcomes.size() != count)
        return std::nullopt;
    const std::size_t k = rows.front().size();
    if (k >= count)
        return std::nullopt;
    // A ragged row would be read past its end below.
    if (std::any_of(rows.begin(), rows.end(), [k](const std::vector<double> &row) { return row.size() != k; }))
        return std::nullopt;

    RidgeModel model;
    model.means.resize(k);
    model.scales.resize(k);
    std::vector<double> column(count);
    for (std::size_t j = 0; j < k; ++j) {
        for (std::size_t r = 0; r < count; ++r)
            column[r] = rows[r][j];
        model.means[j] = mean(column);
        const double sd = standardDeviation(column);
        model.scales[j] = std::isfinite(sd) && sd > 1e-9 ? sd : 0.0;
    }
    model.intercept = mean(outcomes);

    Matrix normal(k, std::vector<double>(k, 0.0));
    std::vector<double> right(k, 0.0);
    std::vector<double> z(k);
    for (std::size_t r = 0; r < count; ++r) {
        for (std::size_t j = 0; j < k; ++j)
            z[j] = model.scales[j] > 0 ? (rows[r][j] - model.means[j]) / model.scales[j] : 0.0;
        const double centred = outcomes[r] - model.intercept;
        for (std::size_t j = 0; j < k; ++j) {
            for (std::size_t l = 0; l < k; ++l)
                normal[j][l] += z[j] * z[l];
            right[j] += z[j] * centred;
        }
    }
    for (std::size_t j = 0; j < k; ++j)
        normal[j][j] += lambda;

    auto coefficients = solveLinearSystem(std::move(normal), std::move(right));
    if (!coefficients)
        return std::nullopt;
    model.coefficients = std::move(*coefficients);
    return model;
}

double ridgePredict(std::span<const double> values, std::span<const double> coefficients,
                    std::span<const double> means, std::span<const double> scales, double intercept)
{
    const std::size_t k = coefficients.size();
    if (shorterThan(values, k) || shorterThan(means, k) || shorterThan(scales, k))
        return kNaN;
    double sum = intercept;
    for (std::size_t j = 0; j < k; ++j)
        if (scales[j] > 0)
            sum += coefficients[j] * (values[j] - means[j]) / scales[j];
    return sum;
}

double ridgePredict(std::span<const double> values, const RidgeModel &model)
{
    return ridgePredict(values, model.coefficients, model.means, model.scales, model.intercept);
}

std::vector<double> ridgeContributions(std::span<const double> values, std::span<const double> coefficients,
                                       std::span<const double> means, std::span<const double> scales,
                                       double /*intercept*/)
{
    const std::size_t k = coefficients.size();
    if (shorterThan(values, k) || shorterThan(means, k) || shorterThan(scales, k))
        return {};
    std::vector<double> terms(k, 0.0);
    for (std::size_t j = 0; j < k; ++j)
        if (scales[j] > 0)
            terms[j] = coefficients[j] * (values[j] - means[j]) / scales[j];
    return terms;
}

std::optional<std::vector<double>> solveLinearSystem(Matrix a, std::vector<double> b)
{
    const std::size_t n = b.size();
    if (a.size() != n || std::any_of(a.begin(), a.end(), [n](const std::vector<double> &row) { return row.size() != n; }))
        return std::nullopt;

    for (std::size_t i = 0; i < n; ++i) {
        std::size_t pivot = i;
        double best = std::fabs(a[i][i]);
        for (std::size_t r = i + 1; r < n; ++r) {
            if (std::fabs(a[r][i]) > best) {
                best = std::fabs(a[r][i]);
                pivot = r;
            }
        }
        if (!(best > 1e-12))
            return std::nullopt;
        std::swap(a[i], a[pivot]);
        std::swap(b[i], b[pivot]);
        for (std::size_t j = i + 1; j < n; ++j) {
            const double f = a[j][i] / a[i][i];
            if (f == 0)
                continue;
            for (std::size_t col = i; col < n; ++col)
                a[j][col] -= f * a[i][col];
            b[j] -= f * b[i];
        }
    }

    std::vector<double> x(n, 0.0);
    for (std::size_t i = n; i-- > 0;) {
        double sum = b[i];
        for (std::size_t m = i + 1; m < n; ++m)
            sum -= a[i][m] * x[m];
        x[i] = sum / a[i][i];
    }
    if (!std::all_of(x.begin(), x.end(), [](double v) { return std::isfinite(v); }))
        return std::nullopt;
    return x;
}

std::uint64_t SplitMix64::next()
{
    m_state += kIncrement;
    std::uint64_t z = m_state;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

std::uint64_t SplitMix64::below(std::uint64_t bound)
{
    // (2^64 - bound) mod bound, in unsigned arithmetic.
    const std::uint64_t threshold = (0 - bound) % bound;
    while (true) {
        const unsigned __int128 product = static_cast<unsigned __int128>(next()) * bound;
        if (static_cast<std::uint64_t>(product) >= threshold)
            return static_cast<std::uint64_t>(product >> 64);
    }
}

double permutationPValue(std::span<const double> groupA, std::span<const double> groupB, std::size_t permutations,
                         std::uint64_t seed)
{
    if (groupA.empty() || groupB.empty())
        return 1.0;
    const double observed = std::fabs(mean(groupA) - mean(groupB));
    std::vector<double> pool(groupA.begin(), groupA.end());
    pool.insert(pool.end(), groupB.begin(), groupB.end());
    const std::size_t g = pool.size();
    const std::size_t a = groupA.size();
    const std::span<const double> all(pool);

    SplitMix64 generator(seed);
    std::size_t count = 0;
    for (std::size_t p = 0; p < permutations; ++p) {
        // The shuffles accumulate: each starts from the order the last one left.
        for (std::size_t m = 0; m < a; ++m) {
            const std::uint64_t r = generator.below(g - m);
            if (r != 0)
                std::swap(pool[m], pool[m + r]);
        }
        const double d = std::fabs(mean(all.first(a)) - mean(all.subspan(a)));
        if (d >= observed - 1e-12)
            ++count;
    }
    return double(count + 1) / double(permutations + 1);
}

std::vector<double> adjustedPValues(std::span<const double> pValues)
{
    const std::size_t m = pValues.size();
    std::vector<std::size_t> order(m);
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&pValues](std::size_t x, std::size_t y) { return lessNaNLast(pValues[x], pValues[y]); });
    std::vector<double> adjusted(m, 1.0);
    double running = 1.0;
    for (std::size_t rank = m; rank >= 1; --rank) {
        const std::size_t i = order[rank - 1];
        const double candidate = pValues[i] * double(m) / double(rank);
        running = std::min(running, candidate);
        adjusted[i] = std::min(running, 1.0);
    }
    return adjusted;
}

} // namespace mivel
