#!/usr/bin/env python3
"""Converts the transcriber's published TF.js graph model into the five models the plug-in embeds.

- features_model.onnx: the front end (constant-Q transform, normalised log magnitude, batch norm,
  harmonic stacking) as an ONNX graph from the input "input_1" (one window of mono audio at
  22050 Hz) to the output "harmonic_stacking" (frames x 264 bins x 8 harmonics). The build turns it
  into the ORT format with ONNX Runtime itself (OrtModelWriter).
- cnn_contour_model.json, cnn_note_model.json, cnn_onset_1_model.json, cnn_onset_2_model.json: the
  four convolution stages in the JSON model format of the streaming network (layer list with
  shapes, strides, padding, activation and weights as time x feature x in x out, then biases).

The front end is translated node by node for the model's fixed window length, so every shape in the
ONNX graph is static and every computation that does not depend on the audio is folded away.

Usage: convert_models.py MODEL_DIR OUTPUT_DIR
"""

import json
import os
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tfjs_graph  # noqa: E402

FEATURE_INPUT = "input_1"
FEATURE_OUTPUT = "harmonic_stacking"
FRONT_END_END = "harmonic_stacking/strided_slice_7"
ONNX_OPSET = 13

# The four streaming networks: resource file, then the graph's convolution nodes in order with
# their activation.
NETWORKS = [
    ("cnn_contour_model.json", [("re_lu_1/Relu", "relu"), ("contours-reduced/BiasAdd", "sigmoid")]),
    ("cnn_note_model.json", [("re_lu_2/Relu", "relu"), ("conv2d_3/BiasAdd", "sigmoid")]),
    ("cnn_onset_1_model.json", [("re_lu_3/Relu", "relu")]),
    ("cnn_onset_2_model.json", [("conv2d_5/BiasAdd", "sigmoid")]),
]

# Features and channels of each network's input frame.
NETWORK_INPUTS = {
    "cnn_contour_model.json": (264, 8),
    "cnn_note_model.json": (264, 1),
    "cnn_onset_1_model.json": (264, 8),
    "cnn_onset_2_model.json": (88, 33),
}


def window_length(graph):
    dims = graph.signature["inputs"]["input_2"]["tensorShape"]["dim"]
    return int(dims[1]["size"])


# ---------------------------------------------------------------------------------------------
# Front end to ONNX


class OnnxBuilder:
    def __init__(self):
        self.nodes = []
        self.initializers = []
        self.counter = 0

    def fresh(self, hint):
        self.counter += 1
        return "%s_%d" % (hint.replace("/", "_"), self.counter)

    def constant(self, value, hint, dtype=None):
        name = self.fresh(hint)
        array = np.asarray(value, dtype=dtype) if dtype is not None else np.asarray(value)
        self.initializers.append(numpy_helper.from_array(array, name))
        return name

    def ints(self, values, hint):
        return self.constant(np.asarray(values, dtype=np.int64), hint)

    def add(self, op, inputs, hint, output=None, **attrs):
        output = output or self.fresh(hint)
        self.nodes.append(helper.make_node(op, inputs, [output], **attrs))
        return output


def front_end_nodes(graph):
    """The nodes between the audio input and the end of the harmonic stacking, in graph order."""
    needed = set()
    pending = [FRONT_END_END]
    while pending:
        name = pending.pop()
        if name in needed:
            continue
        needed.add(name)
        pending.extend(graph.by_name[name].inputs)
    return [node for node in graph.nodes if node.name in needed]


def export_front_end(graph, path):
    samples = window_length(graph)
    input_name = graph.input_name()
    nodes = front_end_nodes(graph)
    wanted = [node.name for node in nodes]
    values = dict(zip(wanted, graph.evaluate({input_name: np.zeros((1, samples, 1))}, wanted, np.float32)))

    builder = OnnxBuilder()
    onnx_names = {input_name: FEATURE_INPUT}
    dynamic = {input_name}

    def operand(name):
        """The ONNX name of an input: the translated node, or the folded constant."""
        if name in dynamic:
            return onnx_names[name]
        value = values[name]
        if value.dtype.kind == "f":
            value = value.astype(np.float32)
        return builder.constant(value, name)

    for node in nodes:
        # Shapes are static for the fixed window, so a Shape node folds like a constant.
        if node.op in ("Placeholder", "Const", "Shape") or not any(i in dynamic for i in node.inputs):
            continue
        dynamic.add(node.name)
        output = FEATURE_OUTPUT if node.name == FRONT_END_END else None
        onnx_names[node.name] = translate(builder, node, operand, values, output)

    graph_proto = helper.make_graph(
        builder.nodes, "features",
        [helper.make_tensor_value_info(FEATURE_INPUT, TensorProto.FLOAT, [1, samples, 1])],
        [helper.make_tensor_value_info(FEATURE_OUTPUT, TensorProto.FLOAT, list(values[FRONT_END_END].shape))],
        builder.initializers)
    model = helper.make_model(graph_proto, producer_name="orvantis-model-converter",
                              opset_imports=[helper.make_opsetid("", ONNX_OPSET)])
    model.ir_version = 7
    onnx.checker.check_model(model)
    onnx.save(model, path)


def translate(builder, node, operand, values, output):
    op = node.op
    shape = values[node.name].shape
    x = operand(node.inputs[0])

    def reshape_to(name, target):
        return builder.add("Reshape", [name, builder.ints(target, "shape")], node.name, output)

    if op == "Identity":
        return builder.add("Identity", [x], node.name, output)
    if op in ("Reshape", "ExpandDims", "Squeeze"):
        return reshape_to(x, shape)
    if op == "StridedSlice":
        return translate_strided_slice(builder, node, x, values, shape, reshape_to)
    if op in ("Pad", "MirrorPad"):
        paddings = values[node.inputs[1]]
        pads = builder.ints(list(paddings[:, 0]) + list(paddings[:, 1]), "pads")
        mode = "reflect" if op == "MirrorPad" else "constant"
        return builder.add("Pad", [x, pads], node.name, output, mode=mode)
    if op == "Transpose":
        return builder.add("Transpose", [x], node.name, output, perm=[int(p) for p in values[node.inputs[1]]])
    if op == "Conv2D":
        return translate_conv2d(builder, node, x, values, output)
    if op in ("Neg", "Sqrt", "Log", "Sigmoid"):
        return builder.add(op, [x], node.name, output)
    if op == "Square":
        return builder.add("Mul", [x, x], node.name, output)
    if op in ("Mul", "Add", "AddV2", "Sub"):
        onnx_op = {"Mul": "Mul", "Add": "Add", "AddV2": "Add", "Sub": "Sub"}[op]
        return builder.add(onnx_op, [x, operand(node.inputs[1])], node.name, output)
    if op == "Pack":
        axis = node.int_attr("axis") % len(shape)
        parts = []
        for name in node.inputs:
            part_shape = list(values[name].shape)
            part_shape.insert(axis, 1)
            parts.append(builder.add("Reshape", [operand(name), builder.ints(part_shape, "shape")], node.name))
        return builder.add("Concat", parts, node.name, output, axis=axis)
    if op == "ConcatV2":
        axis = int(values[node.inputs[-1]]) % len(shape)
        return builder.add("Concat", [operand(i) for i in node.inputs[:-1]], node.name, output, axis=axis)
    if op in ("Sum", "Min", "Max"):
        axes = [int(a) for a in np.atleast_1d(values[node.inputs[1]])]
        keep = 1 if node.bool_attr("keep_dims") else 0
        if op == "Sum":
            return builder.add("ReduceSum", [x, builder.ints(axes, "axes")], node.name, output, keepdims=keep)
        return builder.add("Reduce" + op, [x], node.name, output, axes=axes, keepdims=keep)
    if op == "DivNoNan":
        y = operand(node.inputs[1])
        zero = builder.constant(np.zeros((), np.float32), "zero")
        is_zero = builder.add("Equal", [y, zero], node.name)
        quotient = builder.add("Div", [x, y], node.name)
        return builder.add("Where", [is_zero, zero, quotient], node.name, output)
    raise ValueError("no ONNX translation for %s (%s)" % (op, node.name))


def translate_strided_slice(builder, node, x, values, shape, reshape_to):
    source_shape = values[node.inputs[0]].shape
    index = tfjs_graph.strided_slice_index(node, *(values[i] for i in node.inputs[1:4]))
    starts, ends, axes, steps = [], [], [], []
    axis = 0
    for entry in index:
        if entry is None:
            continue
        if isinstance(entry, int):
            entry = slice(entry % source_shape[axis], entry % source_shape[axis] + 1, 1)
        start, stop, step = entry.indices(source_shape[axis])
        if (start, stop, step) != (0, source_shape[axis], 1):
            if step < 0 and stop < 0:
                stop = -(2 ** 62)
            starts.append(start)
            ends.append(stop)
            axes.append(axis)
            steps.append(step)
        axis += 1
    sliced = x
    if axes:
        sliced = builder.add("Slice", [x, builder.ints(starts, "starts"), builder.ints(ends, "ends"),
                                       builder.ints(axes, "axes"), builder.ints(steps, "steps")], node.name)
    return reshape_to(sliced, shape)


def translate_conv2d(builder, node, x, values, output):
    if node.ints_attr("dilations") != [1, 1, 1, 1] or node.text_attr("data_format") != "NHWC":
        raise ValueError("unsupported convolution: " + node.name)
    weights = values[node.inputs[1]].astype(np.float32)
    kh, kw = weights.shape[:2]
    strides = node.ints_attr("strides")[1:3]
    in_shape = values[node.inputs[0]].shape
    if node.text_attr("padding") == "SAME":
        top, bottom = tfjs_graph.same_padding(in_shape[1], kh, strides[0])
        left, right = tfjs_graph.same_padding(in_shape[2], kw, strides[1])
        pads = [top, left, bottom, right]
    else:
        pads = [0, 0, 0, 0]
    nchw = builder.add("Transpose", [x], node.name, perm=[0, 3, 1, 2])
    kernel = builder.constant(np.ascontiguousarray(weights.transpose(3, 2, 0, 1)), node.name + "/kernel")
    conv = builder.add("Conv", [nchw, kernel], node.name, kernel_shape=[kh, kw], strides=strides, pads=pads)
    return builder.add("Transpose", [conv], node.name, output, perm=[0, 2, 3, 1])


# ---------------------------------------------------------------------------------------------
# Convolution stages to the streaming network's JSON format


def float_text(value):
    return np.format_float_positional(np.float32(value), unique=True, trim="-") if value != 0 else "0"


def json_text(value):
    """JSON with float32 weights written in their shortest exact form."""
    if isinstance(value, np.ndarray):
        if value.ndim == 1:
            return "[" + ",".join(float_text(v) for v in value) + "]"
        return "[" + ",".join(json_text(v) for v in value) + "]"
    if isinstance(value, list):
        return "[" + ",".join(json_text(v) for v in value) + "]"
    if isinstance(value, dict):
        return "{" + ",".join(json.dumps(k) + ":" + json_text(v) for k, v in value.items()) + "}"
    return json.dumps(value)


def conv_layer(graph, node_name, activation, features_in):
    node = graph.by_name[node_name]
    if node.op != "_FusedConv2D" or node.text_attr("padding") != "SAME":
        raise ValueError("unexpected convolution node: " + node_name)
    strides = node.ints_attr("strides")
    if strides[1] != 1 or node.ints_attr("dilations") != [1, 1, 1, 1]:
        raise ValueError("time stride and dilation must be 1: " + node_name)
    kernel = graph.constants[node.inputs[1]].astype(np.float32)
    bias = graph.constants[node.inputs[2]].astype(np.float32)
    kt, kf, c_in, c_out = kernel.shape
    features_out = -(-features_in // strides[2])
    return {
        "type": "conv2d",
        "activation": activation,
        "shape": [None, None, features_out, c_out],
        "kernel_size_time": kt,
        "kernel_size_feature": kf,
        "dilation": 1,
        "strides": strides[2],
        "num_filters_in": c_in,
        "num_features_in": features_in,
        "num_filters_out": c_out,
        "padding": "same",
        "weights": [kernel, bias],
    }, features_out


def export_network(graph, file_name, layers, path):
    features, channels = NETWORK_INPUTS[file_name]
    model = {"in_shape": [None, None, features, channels], "layers": []}
    for node_name, activation in layers:
        layer, features = conv_layer(graph, node_name, activation, features)
        model["layers"].append(layer)
    with open(path, "w", encoding="utf-8") as f:
        f.write(json_text(model))


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    model_dir, output_dir = argv[1], argv[2]
    os.makedirs(output_dir, exist_ok=True)
    graph = tfjs_graph.Graph(model_dir)
    export_front_end(graph, os.path.join(output_dir, "features_model.onnx"))
    for file_name, layers in NETWORKS:
        export_network(graph, file_name, layers, os.path.join(output_dir, file_name))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
