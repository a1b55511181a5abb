#pragma once

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>

/** A chain of streaming layers (StreamingConv2D) read from one JSON model: "in_shape" gives the
    input frame ([batch, time, features, channels]), "layers" the layers in order. Shapes are fixed
    at compile time; a model that describes other shapes is refused with an exception. */
template <typename... Layers> class StreamingNetwork
{
    using FirstLayer = std::tuple_element_t<0, std::tuple<Layers...>>;
    using LastLayer = std::tuple_element_t<sizeof...(Layers) - 1, std::tuple<Layers...>>;

public:
    static constexpr int inSize = FirstLayer::inSize;
    static constexpr int outSize = LastLayer::outSize;
    static constexpr int delayFrames = (Layers::delayFrames + ...);

    /** Parses the model text and loads every layer's weights. */
    void loadModel (const char* data, size_t size)
    {
        const auto model = nlohmann::json::parse (data, data + size);
        const auto& inShape = model.at ("in_shape");
        if (! inShape.is_array() || inShape.size() != 4 || inShape[2].template get<int>() * inShape[3].template get<int>() != inSize)
            throw std::runtime_error ("model: \"in_shape\" does not match the network's input");

        const auto& layerList = model.at ("layers");
        if (! layerList.is_array() || layerList.size() != sizeof...(Layers))
            throw std::runtime_error ("model: expected " + std::to_string (sizeof...(Layers)) + " layers");

        loadLayers (layerList, std::index_sequence_for<Layers...>());
    }

    void reset() noexcept
    {
        std::apply ([] (auto&... layer) { (layer.reset(), ...); }, layers);
    }

    /** Runs one input frame through every layer; returns the last layer's output. */
    const float* forward (const float* input) noexcept
    {
        const float* x = input;
        std::apply ([&x] (auto&... layer) { ((layer.forward (x), x = layer.outs.data()), ...); }, layers);
        return x;
    }

private:
    template <size_t... Index> void loadLayers (const nlohmann::json& layerList, std::index_sequence<Index...>)
    {
        (std::get<Index> (layers).loadWeights (layerList[Index]), ...);
    }

    std::tuple<Layers...> layers;
};
