#pragma once

#include <QByteArray>

// The EXIF tags the picture information shows, named as the EXIF standard names them.
// Flash 64, WhiteBalance 65535 and GPSAltitudeRef 2 mean "absent".
struct ExifInfo
{
    struct Coordinate
    {
        char ref = 0;
        double degrees = 0;
        double minutes = 0;
        double seconds = 0;
        double decimalDegrees = 0;
    };

    QByteArray Make;
    QByteArray Model;
    int Orientation = 0;
    QByteArray Software;
    double ExposureTime = 0;
    double FNumber = 0;
    int ExposureProgram = 0;
    int ISOSpeedRatings = 0;
    QByteArray DateTimeOriginal;
    double ExposureBiasValue = 0;
    double SubjectDistance = 0;
    int MeteringMode = 0;
    int LightSource = 0;
    int Flash = 64;
    double FocalLength = 0;
    int WhiteBalance = 65535;
    Coordinate GPSLatitude;
    Coordinate GPSLongitude;
    char GPSAltitudeRef = 2;
    double GPSAltitude = 0;

    void reset() { *this = ExifInfo(); }
};
