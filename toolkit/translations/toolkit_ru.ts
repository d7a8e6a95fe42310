<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>TForm1</name>
    <message>
        <source>Adds 629 points of each curve to the chart</source>
        <translation>Добавляет на график по 629 точек каждой кривой</translation>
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
    <name>toolkit::ChartExport</name>
    <message>
        <source>no extension %1</source>
        <translation>нет расширения %1</translation>
    </message>
    <message>
        <source>unknown extension %1 %2</source>
        <translation>неизвестное расширение %1 %2</translation>
    </message>
    <message>
        <source>not enough memory for an image of %1 x %2 pixels</source>
        <translation>недостаточно памяти для изображения %1 x %2 пикс.</translation>
    </message>
    <message>
        <source>no font found</source>
        <translation>не найдено ни одного шрифта</translation>
    </message>
</context>
<context>
    <name>toolkit::ChartMenu</name>
    <message>
        <source>&amp;Copy image</source>
        <translation>&amp;Копировать изображение</translation>
    </message>
    <message>
        <source>&amp;Save image as…</source>
        <translation>&amp;Сохранить изображение как…</translation>
    </message>
    <message>
        <source>&amp;Export samples as CSV…</source>
        <translation>&amp;Экспортировать точки в CSV…</translation>
    </message>
    <message>
        <source>Zoom &amp;in</source>
        <translation>&amp;Увеличить</translation>
    </message>
    <message>
        <source>Zoom &amp;out</source>
        <translation>У&amp;меньшить</translation>
    </message>
    <message>
        <source>&amp;Reset view</source>
        <translation>&amp;Исходный масштаб</translation>
    </message>
    <message>
        <source>&amp;Tangent line</source>
        <translation>Касательная &amp;линия</translation>
    </message>
    <message>
        <source>Chart menu</source>
        <translation>Меню графика</translation>
    </message>
    <message>
        <source>&amp;Previous view</source>
        <translation>&amp;Предыдущий вид</translation>
    </message>
    <message>
        <source>&amp;Next view</source>
        <translation>Сле&amp;дующий вид</translation>
    </message>
</context>
<context>
    <name>toolkit::ChartShortcuts</name>
    <message>
        <source>Save chart</source>
        <translation>Сохранение графика</translation>
    </message>
    <message>
        <source>Export samples</source>
        <translation>Экспорт точек</translation>
    </message>
    <message>
        <source>Chart copied to the clipboard</source>
        <translation>График скопирован в буфер обмена</translation>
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
    <message>
        <source>%1 or %2</source>
        <translation>%1 или %2</translation>
    </message>
    <message>
        <source>(use %1)</source>
        <translation>(используйте %1)</translation>
    </message>
</context>
<context>
    <name>toolkit::FileWriter</name>
    <message>
        <source>the path is %1 bytes long, longer than the system allows (%2)</source>
        <translation>длина пути в байтах (%1) больше, чем допускает система (%2)</translation>
    </message>
    <message>
        <source>a name in the path is longer than the system allows (%1 bytes)</source>
        <translation>имя в пути длиннее, чем допускает система (%1 байт)</translation>
    </message>
    <message>
        <source>%1 is not a folder</source>
        <translation>%1 не является папкой</translation>
    </message>
    <message>
        <source>it is a link to %1, whose folder %2 does not exist</source>
        <translation>это ссылка на %1, а папки %2 не существует</translation>
    </message>
    <message>
        <source>the folder %1 does not exist</source>
        <translation>папки %1 не существует</translation>
    </message>
    <message>
        <source>it changed while it was being opened</source>
        <translation>файл изменился, пока его открывали</translation>
    </message>
    <message>
        <source>the folder %1 is not writable</source>
        <translation>в папку %1 нельзя записывать</translation>
    </message>
    <message>
        <source>the file is not writable</source>
        <translation>в файл нельзя записывать</translation>
    </message>
    <message>
        <source>no file name given</source>
        <translation>имя файла не указано</translation>
    </message>
    <message>
        <source>the name contains a NUL character</source>
        <translation>имя содержит символ NUL</translation>
    </message>
    <message>
        <source>it is a folder</source>
        <translation>это папка</translation>
    </message>
    <message>
        <source>it is a socket, which cannot be opened as a file</source>
        <translation>это сокет, его нельзя открыть как файл</translation>
    </message>
    <message>
        <source>it is a block device, which is never written over</source>
        <translation>это блочное устройство, его не перезаписывают</translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation>не удаётся записать %1: %2</translation>
    </message>
    <message>
        <source>not enough memory</source>
        <translation>недостаточно памяти</translation>
    </message>
</context>
<context>
    <name>toolkit::Sentence</name>
    <message>
        <source>&quot;%1&quot;</source>
        <translation>«%1»</translation>
    </message>
</context>
</TS>
