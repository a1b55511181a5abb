"""Reads a TF.js graph model (model.json and its weight shards) and evaluates it with numpy.

Only the operations the transcriber's published model uses are implemented. Evaluation runs in
float64 unless asked otherwise, so the outputs serve as the reference the converted models are
checked against.
"""

import base64
import json
import os

import numpy as np

NAME_PREFIX = "StatefulPartitionedCall/model_1/"

_DTYPES = {"float32": np.float32, "int32": np.int32}


def short_name(name):
    """The node name without the Keras wrapper prefix every node carries."""
    name = name.split(":")[0]
    return name[len(NAME_PREFIX):] if name.startswith(NAME_PREFIX) else name


class Node:
    def __init__(self, raw):
        self.name = short_name(raw["name"])
        self.op = raw["op"]
        self.inputs = [short_name(i) for i in raw.get("input", []) if not i.startswith("^")]
        self.attr = raw.get("attr", {})

    def int_attr(self, key, default=0):
        value = self.attr.get(key)
        return int(value["i"]) if value is not None else default

    def ints_attr(self, key):
        return [int(i) for i in self.attr[key]["list"]["i"]]

    def text_attr(self, key):
        return base64.b64decode(self.attr[key]["s"]).decode()

    def bool_attr(self, key, default=False):
        value = self.attr.get(key)
        return bool(value["b"]) if value is not None else default

    def texts_attr(self, key):
        return [base64.b64decode(s).decode() for s in self.attr[key]["list"].get("s", [])]


class Graph:
    def __init__(self, model_dir):
        with open(os.path.join(model_dir, "model.json"), encoding="utf-8") as f:
            model = json.load(f)
        self.signature = model["signature"]
        self.nodes = [Node(raw) for raw in model["modelTopology"]["node"]]
        self.by_name = {node.name: node for node in self.nodes}
        self.constants = self._read_weights(model_dir, model["weightsManifest"])

    @staticmethod
    def _read_weights(model_dir, manifest):
        constants = {}
        for group in manifest:
            data = b"".join(open(os.path.join(model_dir, p), "rb").read() for p in group["paths"])
            offset = 0
            for entry in group["weights"]:
                if "quantization" in entry:
                    raise ValueError("quantised weights are not supported: " + entry["name"])
                dtype = np.dtype(_DTYPES[entry["dtype"]]).newbyteorder("<")
                count = int(np.prod(entry["shape"])) if entry["shape"] else 1
                size = count * dtype.itemsize
                values = np.frombuffer(data, dtype=dtype, count=count, offset=offset)
                constants[short_name(entry["name"])] = values.reshape(entry["shape"]).copy()
                offset += size
            if offset != len(data):
                raise ValueError("weight shard size does not match its manifest")
        return constants

    def input_name(self):
        (name,) = [n.name for n in self.nodes if n.op == "Placeholder"]
        return name

    def output_names(self):
        """Output names of the signature in the order contour, note, onset."""
        outputs = self.signature["outputs"]
        return [short_name(outputs[key]["name"]) for key in ("contour", "Identity_1:0", "Identity_2:0")]

    def evaluate(self, feeds, wanted, dtype=np.float64):
        """Values of the `wanted` nodes. `feeds` gives the placeholder's value, and may also give
        any other node's value, which then replaces what the graph would compute there."""
        values = {name: np.asarray(value, dtype=dtype) for name, value in feeds.items()}

        def value_of(name):
            if name not in values:
                values[name] = self._run(self.by_name[name], value_of, feeds, dtype)
            return values[name]

        return [value_of(name) for name in wanted]

    def _run(self, node, value_of, feeds, dtype):
        if node.op == "Const":
            value = self.constants[node.name]
            return value.astype(dtype) if value.dtype.kind == "f" else value
        if node.op == "Placeholder":
            raise ValueError("no value fed for " + node.name)
        args = [value_of(i) for i in node.inputs]
        return OPS[node.op](node, *args)


def strided_slice_index(node, begin, end, strides):
    """The numpy index equivalent to a StridedSlice node's begin, end, strides and masks."""
    if node.int_attr("ellipsis_mask"):
        raise ValueError("ellipsis masks are not supported: " + node.name)
    begin_mask = node.int_attr("begin_mask")
    end_mask = node.int_attr("end_mask")
    new_axis_mask = node.int_attr("new_axis_mask")
    shrink_mask = node.int_attr("shrink_axis_mask")
    index = []
    for i in range(len(begin)):
        bit = 1 << i
        if new_axis_mask & bit:
            index.append(None)
        elif shrink_mask & bit:
            index.append(int(begin[i]))
        else:
            index.append(slice(None if begin_mask & bit else int(begin[i]),
                               None if end_mask & bit else int(end[i]),
                               int(strides[i])))
    return tuple(index)


def same_padding(size, kernel, stride):
    """TensorFlow's "SAME" padding of one axis: (before, after)."""
    out = -(-size // stride)
    total = max((out - 1) * stride + kernel - size, 0)
    return total // 2, total - total // 2


def conv2d_nhwc(x, w, strides, padding):
    """Convolution of x [N, H, W, C] with w [kh, kw, C, K], TensorFlow's layout and padding."""
    kh, kw, _, k = w.shape
    sh, sw = strides
    if padding == "SAME":
        ph = same_padding(x.shape[1], kh, sh)
        pw = same_padding(x.shape[2], kw, sw)
        x = np.pad(x, ((0, 0), ph, pw, (0, 0)))
    elif padding != "VALID":
        raise ValueError("padding " + padding)
    n, h, width, c = x.shape
    ho = (h - kh) // sh + 1
    wo = (width - kw) // sw + 1
    s = x.strides
    patches = np.lib.stride_tricks.as_strided(
        x, shape=(n, ho, wo, kh, kw, c), strides=(s[0], s[1] * sh, s[2] * sw, s[1], s[2], s[3]), writeable=False)
    return np.tensordot(patches, w, axes=([3, 4, 5], [0, 1, 2]))


def _conv2d(node, x, w):
    if node.ints_attr("dilations") != [1, 1, 1, 1] or node.text_attr("data_format") != "NHWC":
        raise ValueError("unsupported convolution: " + node.name)
    strides = node.ints_attr("strides")
    return conv2d_nhwc(x, w, (strides[1], strides[2]), node.text_attr("padding"))


def _fused_conv2d(node, x, w, bias):
    y = _conv2d(node, x, w) + bias
    ops = node.texts_attr("fused_ops")
    if ops == ["BiasAdd", "Relu"]:
        return np.maximum(y, 0)
    if ops == ["BiasAdd"]:
        return y
    raise ValueError("unsupported fused operations: %s" % ops)


def _pack(node, *values):
    return np.stack(values, axis=node.int_attr("axis"))


def _mirror_pad(node, x, paddings):
    mode = node.text_attr("mode")
    if mode != "REFLECT":
        raise ValueError("mirror pad mode " + mode)
    return np.pad(x, [tuple(p) for p in paddings], mode="reflect")


def _squeeze(node, x):
    return np.squeeze(x, axis=tuple(node.ints_attr("squeeze_dims")))


def _reduce(function):
    def run(node, x, axes):
        return function(x, axis=tuple(np.atleast_1d(axes).tolist()), keepdims=node.bool_attr("keep_dims"))
    return run


def _div_no_nan(node, x, y):
    with np.errstate(divide="ignore", invalid="ignore"):
        return np.where(y == 0, 0, x / np.where(y == 0, 1, y))


OPS = {
    "Identity": lambda node, x: x,
    "Shape": lambda node, x: np.array(x.shape, dtype=np.int32),
    "StridedSlice": lambda node, x, b, e, s: x[strided_slice_index(node, b, e, s)],
    "Pack": _pack,
    "Reshape": lambda node, x, shape: x.reshape([int(v) for v in np.atleast_1d(shape)]),
    "Pad": lambda node, x, paddings: np.pad(x, [tuple(p) for p in paddings]),
    "MirrorPad": _mirror_pad,
    "Transpose": lambda node, x, perm: np.transpose(x, [int(p) for p in perm]),
    "ExpandDims": lambda node, x, axis: np.expand_dims(x, int(axis)),
    "Squeeze": _squeeze,
    "Conv2D": _conv2d,
    "_FusedConv2D": _fused_conv2d,
    "Neg": lambda node, x: -x,
    "ConcatV2": lambda node, *args: np.concatenate(args[:-1], axis=int(args[-1])),
    "Mul": lambda node, x, y: x * y,
    "Square": lambda node, x: x * x,
    "Sum": _reduce(np.sum),
    "Min": _reduce(np.min),
    "Max": _reduce(np.max),
    "Sqrt": lambda node, x: np.sqrt(x),
    "AddV2": lambda node, x, y: x + y,
    "Add": lambda node, x, y: x + y,
    "Sub": lambda node, x, y: x - y,
    "Log": lambda node, x: np.log(x),
    "DivNoNan": _div_no_nan,
    "Sigmoid": lambda node, x: 1.0 / (1.0 + np.exp(-x)),
}
