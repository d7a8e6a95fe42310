<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>QObject</name>
    <message>
        <source>Save chart</source>
        <translation>Сохранение графика</translation>
    </message>
</context>
<context>
    <name>toolkit::ChartAccessible</name>
    <message>
        <source>%1: 1 point</source>
        <translation>%1: 1 точка</translation>
    </message>
    <message numerus="yes">
        <source>%1: %n points</source>
        <translation>
            <numerusform>%1: %n точка</numerusform>
            <numerusform>%1: %n точки</numerusform>
            <numerusform>%1: %n точек</numerusform>
        </translation>
    </message>
    <message>
        <source>, hidden</source>
        <translation>, скрыт</translation>
    </message>
    <message>
        <source>x axis from %1 to %2</source>
        <translation>ось x от %1 до %2</translation>
    </message>
    <message>
        <source>y axis from %1 to %2</source>
        <translation>ось y от %1 до %2</translation>
    </message>
    <message>
        <source>the axes are empty</source>
        <translation>оси пусты</translation>
    </message>
</context>
<context>
    <name>toolkit::ExportFormat</name>
    <message>
        <source>PNG image (*.png)</source>
        <translation>Изображение PNG (*.png)</translation>
    </message>
    <message>
        <source>SVG image (*.svg)</source>
        <translation>Изображение SVG (*.svg)</translation>
    </message>
    <message>
        <source>PDF document (*.pdf)</source>
        <translation>Документ PDF (*.pdf)</translation>
    </message>
    <message>
        <source>CSV table (*.csv)</source>
        <translation>Таблица CSV (*.csv)</translation>
    </message>
</context>
</TS>
