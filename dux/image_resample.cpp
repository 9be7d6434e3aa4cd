#include "dux/image_resample.h"

#include <algorithm>
#include <cmath>

namespace dux {
namespace {

// How much each source pixel along one axis contributes to each target pixel: a few (index, weight) pairs
// per target pixel, the weights summing to 1.
struct TContribution {
  int first = 0;
  std::vector<double> weights;
};

std::vector<TContribution> Contributions(int size, int targetSize) {
  std::vector<TContribution> out(static_cast<size_t>(targetSize));
  const double scale = double(size) / double(targetSize);
  for (int t = 0; t < targetSize; ++t) {
    TContribution& c = out[size_t(t)];
    if (scale <= 1.0) {
      // Enlarging: linear between the two source pixels around the target pixel's centre.
      const double centre = std::clamp((t + 0.5) * scale - 0.5, 0.0, double(size - 1));
      c.first = std::min(int(std::floor(centre)), size - 1);
      const double fraction = centre - c.first;
      c.weights = {1.0 - fraction};
      if (c.first + 1 < size) c.weights.push_back(fraction);
    } else {
      // Shrinking: the source span [t * scale, (t + 1) * scale) averaged.
      const double begin = t * scale, end = (t + 1) * scale;
      c.first = int(std::floor(begin));
      for (int s = c.first; s < size && s < end; ++s)
        c.weights.push_back((std::min(end, s + 1.0) - std::max(begin, double(s))) / scale);
    }
  }
  return out;
}

}  // namespace

std::vector<uint32_t> ResamplePixels(const uint32_t* source, int width, int height, int targetWidth, int targetHeight) {
  if (width < 1 || height < 1 || targetWidth < 1 || targetHeight < 1) return {};
  const std::vector<TContribution> columns = Contributions(width, targetWidth);
  const std::vector<TContribution> rows = Contributions(height, targetHeight);
  // Horizontal pass into four channels per pixel, then the vertical pass; premultiplied colour blends without
  // dark fringes at transparent edges.
  std::vector<double> across(size_t(targetWidth) * size_t(height) * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < targetWidth; ++x) {
      const TContribution& c = columns[size_t(x)];
      double* out = &across[(size_t(y) * size_t(targetWidth) + size_t(x)) * 4];
      for (size_t i = 0; i < c.weights.size(); ++i) {
        const uint32_t pixel = source[size_t(y) * size_t(width) + size_t(c.first) + i];
        for (int channel = 0; channel < 4; ++channel) out[channel] += c.weights[i] * ((pixel >> (8 * channel)) & 0xFF);
      }
    }
  }
  std::vector<uint32_t> target(size_t(targetWidth) * size_t(targetHeight));
  for (int y = 0; y < targetHeight; ++y) {
    const TContribution& r = rows[size_t(y)];
    for (int x = 0; x < targetWidth; ++x) {
      double sum[4] = {};
      for (size_t i = 0; i < r.weights.size(); ++i) {
        const double* in = &across[((size_t(r.first) + i) * size_t(targetWidth) + size_t(x)) * 4];
        for (int channel = 0; channel < 4; ++channel) sum[channel] += r.weights[i] * in[channel];
      }
      uint32_t pixel = 0;
      for (int channel = 0; channel < 4; ++channel)
        pixel |= uint32_t(std::clamp(std::lround(sum[channel]), 0L, 255L)) << (8 * channel);
      target[size_t(y) * size_t(targetWidth) + size_t(x)] = pixel;
    }
  }
  return target;
}

}  // namespace dux
