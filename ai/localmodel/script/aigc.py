# The local image-to-image service. The application starts it with the loopback port, hands
# it a one-time token in the environment, and speaks compact JSON with it, one message a line.
import argparse
import json
import os
import socket
import sys

MIN_STRENGTH = 0.17
GUIDANCE_SCALE = 2
INFERENCE_STEPS = 6


def send(connection, message):
    connection.sendall((json.dumps(message, separators=(",", ":")) + "\n").encode("utf-8"))


def load_pipeline(model_dir):
    import openvino_genai
    return openvino_genai.Image2ImagePipeline(model_dir, "GPU")


def generate(pipeline, command):
    import numpy
    import openvino
    from PIL import Image

    strength = max(float(command.get("strength", MIN_STRENGTH)), MIN_STRENGTH)
    with Image.open(command["image_src"]) as source:
        pixels = numpy.array(source.convert("RGB"), dtype=numpy.uint8)
    tensor = openvino.Tensor(pixels[None])
    output = pipeline.generate(command.get("prompt", ""), tensor, guidance_scale=GUIDANCE_SCALE,
                               num_inference_steps=INFERENCE_STEPS, strength=strength)
    Image.fromarray(numpy.asarray(output.data)[0]).save(command["image_dst"])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    args = parser.parse_args()
    token = os.environ.pop("INKVANE_SERVICE_TOKEN", "")
    if not token:
        sys.exit("aigc: no service token")

    connection = socket.create_connection(("127.0.0.1", args.port))
    send(connection, {"token": token})
    reader = connection.makefile("rb")
    pipeline = None
    for raw in reader:
        try:
            command = json.loads(raw.decode("utf-8"))
        except ValueError:
            continue
        if not isinstance(command, dict):
            continue
        name = command.get("command")
        if name == "init":
            pipeline = load_pipeline(command["modeldir"])
            send(connection, {"response": "init"})
        elif name == "process":
            try:
                generate(pipeline, command)
            except Exception as error:  # the application finds no picture and says so
                print("aigc: generation failed: %s" % error, file=sys.stderr, flush=True)
            send(connection, {"response": "process"})
        elif name == "quit":
            break
    connection.close()


if __name__ == "__main__":
    main()
