<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>pelloryn</name>
    <message>
        <source>IDS_HELLO</source>
        <translation>Hello</translation>
    </message>
    <message>
        <source>IDS_FONT_SIMHEI</source>
        <translation>Sim Hei</translation>
    </message>
</context>
</TS>
