#pragma once

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string>

/** The activation that follows a convolution layer. */
enum class ConvActivation
{
    relu,
    sigmoid
};

/** One two-dimensional convolution over time and frequency, run one time frame per call.

    Each call takes one frame (InFeatures bins of InChannels values, bin-major, channel fastest) and
    gives one output frame of the same layout. The layer keeps the last KernelTime input frames, so
    the output of a call is the convolution centred (KernelTime - 1) / 2 frames back: the layer's
    delay. Along frequency the padding is "same" (the output has ceil(InFeatures / Stride) bins,
    the padding split as TensorFlow splits it), with the given stride; dilation is 1.

    Weights are read from a layer of the JSON model format: "weights" holds the kernel as
    time x feature x input channel x output channel, then one bias per output channel.

    Every buffer is a fixed-size member: `forward` neither allocates nor locks.
*/
template <int InChannels, int InFeatures, int OutChannels, int KernelTime, int KernelFeature, int Stride, ConvActivation Activation>
class StreamingConv2D
{
public:
    static constexpr int inSize = InChannels * InFeatures;
    static constexpr int outFeatures = (InFeatures + Stride - 1) / Stride;
    static constexpr int outSize = OutChannels * outFeatures;
    static constexpr int delayFrames = (KernelTime - 1) / 2;

    StreamingConv2D() { reset(); }

    /** Reads the layer's weights; throws std::runtime_error (or the JSON library's exception) when
        the layer does not describe this shape. */
    void loadWeights (const nlohmann::json& layer)
    {
        expectText (layer, "type", "conv2d");
        expectText (layer, "activation", Activation == ConvActivation::relu ? "relu" : "sigmoid");
        expectText (layer, "padding", "same");
        expectNumber (layer, "kernel_size_time", KernelTime);
        expectNumber (layer, "kernel_size_feature", KernelFeature);
        expectNumber (layer, "dilation", 1);
        expectNumber (layer, "strides", Stride);
        expectNumber (layer, "num_filters_in", InChannels);
        expectNumber (layer, "num_features_in", InFeatures);
        expectNumber (layer, "num_filters_out", OutChannels);

        const auto& weightList = layer.at ("weights");
        if (! weightList.is_array() || weightList.size() != 2)
            throw std::runtime_error ("conv2d layer: \"weights\" must hold the kernel and the biases");

        const auto& kernel = expectArray (weightList[0], KernelTime, "kernel");
        auto* w = kernelWeights.data();
        for (const auto& time : kernel)
            for (const auto& feature : expectArray (time, KernelFeature, "kernel"))
                for (const auto& input : expectArray (feature, InChannels, "kernel"))
                    for (const auto& value : expectArray (input, OutChannels, "kernel"))
                        *w++ = value.template get<float>();

        const auto& biasList = expectArray (weightList[1], OutChannels, "bias");
        for (int i = 0; i < OutChannels; ++i)
            biases[(size_t) i] = biasList[(size_t) i].template get<float>();
    }

    /** Forgets every frame seen, as if none had been. */
    void reset() noexcept
    {
        history.fill (0.0f);
        outs.fill (0.0f);
        newest = 0;
    }

    /** Takes the next input frame (inSize values) and fills `outs`. */
    void forward (const float* input) noexcept
    {
        newest = (newest + 1) % KernelTime;
        std::copy (input, input + inSize, history.begin() + newest * inSize);

        // Frame 0 of the kernel is the oldest one kept.
        std::array<const float*, KernelTime> frames;
        for (int t = 0; t < KernelTime; ++t)
            frames[(size_t) t] = history.data() + ((newest + 1 + t) % KernelTime) * inSize;

        for (int out = 0; out < outFeatures; ++out)
            computeBin (frames, out, outs.data() + out * OutChannels);
    }

    /** The output of the last call. */
    std::array<float, outSize> outs {};

private:
    static constexpr int padBefore = std::max ((outFeatures - 1) * Stride + KernelFeature - InFeatures, 0) / 2;

    void computeBin (const std::array<const float*, KernelTime>& frames, int out, float* destination) const noexcept
    {
        // Several partial sums per output channel: one running sum would make every step wait for
        // the addition before it.
        constexpr int lanes = 4;
        std::array<std::array<float, OutChannels>, lanes> sums {};
        const int first = out * Stride - padBefore;
        const int from = std::max (0, -first);
        const int to = std::min (KernelFeature, InFeatures - first);
        const int count = (to - from) * InChannels;

        for (int t = 0; t < KernelTime; ++t)
        {
            // The bins the kernel covers are contiguous in the frame and in the weights.
            const float* x = frames[(size_t) t] + (first + from) * InChannels;
            const float* w = kernelWeights.data() + (t * KernelFeature + from) * InChannels * OutChannels;

            int k = 0;
            for (; k + lanes <= count; k += lanes)
                for (int lane = 0; lane < lanes; ++lane)
                    for (int o = 0; o < OutChannels; ++o)
                        sums[(size_t) lane][(size_t) o] += x[k + lane] * w[(k + lane) * OutChannels + o];
            for (; k < count; ++k)
                for (int o = 0; o < OutChannels; ++o)
                    sums[0][(size_t) o] += x[k] * w[k * OutChannels + o];
        }

        for (int o = 0; o < OutChannels; ++o)
        {
            float sum = biases[(size_t) o];
            for (int lane = 0; lane < lanes; ++lane)
                sum += sums[(size_t) lane][(size_t) o];
            destination[o] = activate (sum);
        }
    }

    static float activate (float x) noexcept
    {
        if constexpr (Activation == ConvActivation::relu)
            return x > 0.0f ? x : 0.0f;
        else
            return 1.0f / (1.0f + std::exp (-x));
    }

    static void expectText (const nlohmann::json& layer, const char* key, const std::string& expected)
    {
        const auto value = layer.at (key).template get<std::string>();
        if (value != expected)
            throw std::runtime_error (std::string ("conv2d layer: \"") + key + "\" is \"" + value + "\", expected \"" + expected + "\"");
    }

    static void expectNumber (const nlohmann::json& layer, const char* key, int expected)
    {
        const auto value = layer.at (key).template get<int>();
        if (value != expected)
            throw std::runtime_error (std::string ("conv2d layer: \"") + key + "\" is " + std::to_string (value) + ", expected "
                                      + std::to_string (expected));
    }

    static const nlohmann::json& expectArray (const nlohmann::json& value, int size, const char* what)
    {
        if (! value.is_array() || value.size() != (size_t) size)
            throw std::runtime_error (std::string ("conv2d layer: the ") + what + " does not have the layer's shape");
        return value;
    }

    std::array<float, KernelTime * KernelFeature * InChannels * OutChannels> kernelWeights {};
    std::array<float, OutChannels> biases {};
    std::array<float, KernelTime * inSize> history {};
    int newest = 0;
};
