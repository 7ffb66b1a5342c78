#!/usr/bin/python3
"""Writes the tiny image models that the image tool tests run through the real inference session.

mask.onnx      input "input.1" 1x3xHxW -> output "mask" 1x1xHxW, the mean of the three channels
               (a picture's grey level stands in for a subject mask)
style.onnx     inputs "content" 1xHxWx3 and "style" 1x256x256x3 -> output "stylized", the content
               passed through unchanged; a second output "strength" (the style's mean) only
               gives the style input a use, as the runtime refuses an input that feeds nothing
wrongmask.onnx like mask.onnx, but its output keeps only every other row (1x1x(H/2)xW), so a tool
               that trusts the expected size reads past its end

Usage: make_tiny_models.py <output folder>
"""
import os
import sys

import onnx
from onnx import TensorProto, helper


def save(model_graph, path):
    model = helper.make_model(model_graph, opset_imports=[helper.make_opsetid("", 11)])
    model.ir_version = 6
    onnx.checker.check_model(model)
    onnx.save(model, path)


def mask_model(path, size=320):
    image = helper.make_tensor_value_info("input.1", TensorProto.FLOAT, [1, 3, size, size])
    mask = helper.make_tensor_value_info("mask", TensorProto.FLOAT, [1, 1, size, size])
    mean = helper.make_node("ReduceMean", ["input.1"], ["mask"], axes=[1], keepdims=1)
    save(helper.make_graph([mean], "channel_mean", [image], [mask]), path)


def wrong_mask_model(path, size=320):
    image = helper.make_tensor_value_info("input.1", TensorProto.FLOAT, [1, 3, size, size])
    mask = helper.make_tensor_value_info("mask", TensorProto.FLOAT, [1, 1, size // 2, size])
    mean = helper.make_node("ReduceMean", ["input.1"], ["full"], axes=[1], keepdims=1)
    pool = helper.make_node("MaxPool", ["full"], ["mask"], kernel_shape=[2, 1], strides=[2, 1])
    save(helper.make_graph([mean, pool], "half_mask", [image], [mask]), path)


def style_model(path):
    content = helper.make_tensor_value_info("content", TensorProto.FLOAT, [1, "h", "w", 3])
    style = helper.make_tensor_value_info("style", TensorProto.FLOAT, [1, 256, 256, 3])
    out = helper.make_tensor_value_info("stylized", TensorProto.FLOAT, [1, "h", "w", 3])
    strength = helper.make_tensor_value_info("strength", TensorProto.FLOAT, [1, 1, 1, 1])
    same = helper.make_node("Identity", ["content"], ["stylized"])
    mean = helper.make_node("ReduceMean", ["style"], ["strength"], axes=[1, 2, 3], keepdims=1)
    save(helper.make_graph([same, mean], "pass_through", [content, style], [out, strength]), path)


if __name__ == "__main__":
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    mask_model(os.path.join(folder, "mask.onnx"))
    wrong_mask_model(os.path.join(folder, "wrongmask.onnx"))
    style_model(os.path.join(folder, "style.onnx"))
