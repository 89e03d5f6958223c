#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// Pure statistics over lists of doubles: day statistics and the on-device analyses that link
// habits to outcomes. Nothing here throws or reads outside its inputs: an undefined result is
// NaN, a neutral value or no result.
namespace mivel {

// Arithmetic mean; NaN for no values.
[[nodiscard]] double mean(std::span<const double> values);
// The middle value (mean of the two middle ones for an even count); NaN for no values.
// NaN entries sort after every number.
[[nodiscard]] double median(std::span<const double> values);
// Sample standard deviation (divides by count - 1); NaN for fewer than two values.
[[nodiscard]] double standardDeviation(std::span<const double> values);

using Matrix = std::vector<std::vector<double>>;

struct RidgeModel {
    std::vector<double> coefficients; // one per feature, on the standardised scale
    std::vector<double> means;        // each feature's mean
    std::vector<double> scales;       // each feature's sample standard deviation; 0 when not usable
    double intercept = 0;             // the mean outcome

    friend bool operator==(const RidgeModel &, const RidgeModel &) = default;
};

// Ridge regression on standardised features, penalty `lambda` added to the diagonal. None
// unless there are rows, one outcome per row, fewer features than rows, and every row as long
// as the first; none when the normal equations are singular.
[[nodiscard]] std::optional<RidgeModel> ridgeFit(const Matrix &rows, std::span<const double> outcomes, double lambda);

// intercept + sum of coefficient * (value - mean) / scale over features with a scale above 0.
// NaN when values, means or scales are shorter than the coefficients.
[[nodiscard]] double ridgePredict(std::span<const double> values, std::span<const double> coefficients,
                                  std::span<const double> means, std::span<const double> scales, double intercept);
[[nodiscard]] double ridgePredict(std::span<const double> values, const RidgeModel &model);

// Each feature's term of ridgePredict (0 where the scale is not above 0). Empty when values,
// means or scales are shorter than the coefficients.
[[nodiscard]] std::vector<double> ridgeContributions(std::span<const double> values,
                                                     std::span<const double> coefficients,
                                                     std::span<const double> means, std::span<const double> scales,
                                                     double intercept);

// x with A x = b, by Gaussian elimination with partial pivoting. None when A is not square with
// as many rows as b has entries, when a pivot is not above 1e-12 in size, or when the solution
// is not finite. The empty system gives the empty list.
[[nodiscard]] std::optional<std::vector<double>> solveLinearSystem(Matrix a, std::vector<double> b);

// The SplitMix64 generator; a seed of 0 starts where the seed 0x9e3779b97f4a7c15 does.
class SplitMix64
{
public:
    static constexpr std::uint64_t kIncrement = 0x9e3779b97f4a7c15ULL;
    explicit SplitMix64(std::uint64_t seed)
        : m_state(seed == 0 ? kIncrement : seed)
    {
    }
    std::uint64_t next();
    // A uniform integer below `bound` (bound > 0) by multiply-and-reject.
    std::uint64_t below(std::uint64_t bound);

private:
    std::uint64_t m_state;
};

// Two-group permutation test of |mean(A) - mean(B)| with `permutations` accumulated partial
// Fisher–Yates shuffles of the pooled values: (count + 1) / (permutations + 1), in (0, 1].
// 1 when either group is empty.
[[nodiscard]] double permutationPValue(std::span<const double> groupA, std::span<const double> groupB,
                                       std::size_t permutations, std::uint64_t seed);

// Benjamini–Hochberg adjusted p-values, in the input order.
[[nodiscard]] std::vector<double> adjustedPValues(std::span<const double> pValues);

} // namespace mivel
