#pragma once

#include <KZip>

#include <QBuffer>
#include <QByteArray>
#include <QCryptographicHash>
#include <QString>

// A local-model package in small: an environment program that runs the service script
// with the system's /usr/bin/python3, stand-in generation modules that invert the picture and note
// each call beside the models ("calls.jsonl"), and the models folder.
namespace LocalModelFixture {

inline const QString Base = QStringLiteral("tallbrookforintel_models/");

inline QByteArray package()
{
    static const QByteArray conda = R"fixture(#!/bin/sh
here="$(cd "$(dirname "$0")/.." && pwd)"
case "$1" in
info) echo '{"conda_version": "stand-in"}'; exit 0 ;;
run) shift; [ "$1" = "-n" ] && shift 2; [ "$1" = "python" ] && shift
     PYTHONPATH="$here/stub" exec /usr/bin/python3 "$@" ;;
esac
exit 2
)fixture";
    static const QByteArray openvino = R"fixture(class Tensor:
    def __init__(self, data):
        self.data = data
)fixture";
    // "warn" as the prompt writes a line to standard error.
    static const QByteArray genai = R"fixture(import json, os, sys
import openvino
class Image2ImagePipeline:
    def __init__(self, models, device):
        self.models = models
    def generate(self, prompt, image, **options):
        if prompt == "warn":
            print("a harmless warning", file=sys.stderr, flush=True)
        with open(os.path.join(self.models, "calls.jsonl"), "a") as log:
            log.write(json.dumps({"prompt": prompt, "strength": options["strength"]}) + "\n")
        return openvino.Tensor(255 - image.data)
)fixture";
    QByteArray bytes;
    QBuffer buffer(&bytes);
    KZip zip(&buffer);
    zip.open(QIODevice::WriteOnly);
    zip.writeFile(Base + "anaconda/bin/conda", conda, 0100755);
    zip.writeFile(Base + "anaconda/stub/openvino.py", openvino, 0100644);
    zip.writeFile(Base + "anaconda/stub/openvino_genai.py", genai, 0100644);
    zip.writeFile(Base + "openvinomodels/model.txt", "weights", 0100644);
    zip.close();
    return bytes;
}

inline QString md5(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

} // namespace LocalModelFixture
