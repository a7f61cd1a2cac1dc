@echo off
rem scan-boeken-1.3.cmd - voorbeeld van de kant van uw toepassing voor scan.exe:
rem de scanner uitlezen, de download boeken en pas dan de scanner wissen,
rem en alleen van wat geboekt is.
rem
rem Wat het belooft: elke scan wordt precies een keer geboekt, en de scanner
rem wordt alleen gewist van scans die geboekt zijn. Ook na een wissen dat
rem mislukt (of dat wel wiste maar een fout meldde), met een medewerker die
rem tussendoor scant, en als dit script of scan.exe op elk moment wordt
rem afgebroken.
rem
rem Een ronde (LEESMIJ.txt, hoofdstuk 3):
rem   0. herstellen: een afgebroken boeking afmaken of terugdraaien, een
rem      afgebroken wissen afmaken; een NOG-WISSEN.txt van versie 1.2.0
rem      overnemen;
rem   1. haal het exportbestand van de vorige keer weg; lukt dat niet, stop;
rem   2. scan.exe DOWNLOAD.TXT /NAGEBOEKT:GEBOEKT.TXT /KENMERK:<nieuw>
rem      leest de scanner uit en zet in het exportbestand alleen de scans
rem      achter de geboekte (GEBOEKT.TXT: wat sinds het laatste wissen
rem      geboekt is; leeg als de scanner na de laatste boeking gewist is);
rem   3. lees Kenmerk, LastError en Records in [Scanner] van scan.ini.
rem      Staat er niet ons nieuwe kenmerk, dan is scan.exe niet op gang
rem      gekomen (of te oud): niets boeken, niets wissen;
rem   4. groter dan 0: boek het exportbestand (boek-bestand.cmd) en zet het
rem      achter in GEBOEKT.TXT, met het aantal scans dat het dekt
rem      (Records min wat al geboekt was);
rem   5. scan.exe /WISGEBOEKT:GEBOEKT.TXT /KENMERK:<nieuw> wist de scanner
rem      alleen als hij precies de geboekte scans bevat;
rem   6. LastError 0 (met ons kenmerk): gewist, GEBOEKT.TXT wordt leeg.
rem      -104: er zijn intussen scans bijgekomen: terug naar 1. Iets anders:
rem      niet gewist; GEBOEKT.TXT blijft, en de volgende ronde leest alleen
rem      wat erachter staat en wist dan opnieuw met controle.
rem
rem Gebruik:
rem   scan-boeken-1.3.cmd [werkmap [archiefmap]]
rem   scan-boeken-1.3.cmd /WIS [werkmap [archiefmap]]
rem   scan-boeken-1.3.cmd /GEWIST [werkmap [archiefmap]]
rem     werkmap     de map met scan.ini (standaard: de huidige map)
rem     archiefmap  waar de boekingen komen (standaard: <werkmap>\archief);
rem                 gebruik steeds dezelfde
rem     /WIS        alleen wissen, met controle (stap 5 en 6): niet nodig,
rem                 een gewone ronde doet het ook
rem     /GEWIST     de stap voor een mens na afsluitcode 6, als de scanner
rem                 wel gewist is: zet GEBOEKT.TXT opzij (in
rem                 <archiefmap>\gewist\, niet voor de import) en maakt het
rem                 leeg; wist niets. De volgende ronde leest de scanner
rem                 dan helemaal.
rem
rem Afsluitcode (ERRORLEVEL) voor uw toepassing; elke uitkomst staat ook in
rem een regel op het scherm (stdout):
rem   0  geboekt (of er was niets nieuws) en de scanner is gewist
rem   1  niets te boeken: de scanner is leeg en er wacht niets op wissen
rem   2  niet uitgelezen: geen scanner gevonden (LastError -102), het
rem      exportbestand kon niet worden gemaakt (-101), een leesfout, niet
rem      compleet (-100), of scan.exe kwam niet op gang: niets geboekt,
rem      niets gewist; start opnieuw
rem   3  geboekt (nu of eerder), maar de scanner is NIET gewist. Niets te
rem      doen: de volgende ronde boekt alleen wat erbij komt en wist dan
rem   4  boeken mislukt (archief niet te schrijven, schijf vol): niets
rem      geboekt, niets gewist
rem   5  niet begonnen: scan.exe of scan.ini ontbreekt, scan.exe is ouder
rem      dan 1.3.0, er loopt al een scan-boeken-1.3.cmd in deze werkmap, het oude
rem      exportbestand kon niet worden weggehaald, een NOG-WISSEN.txt kon niet
rem      worden overgenomen, of een bestand van de stand kon niet worden
rem      geschreven (schijf vol)
rem   6  gestopt: de scanner begint niet met de geboekte scans (LastError
rem      -103). Een andere scanner in de houder: zet de vorige terug en
rem      start opnieuw. Is dit dezelfde scanner en is hij toch gewist: start
rem      scan-boeken-1.3.cmd /GEWIST. Er is niets gewist.
rem
rem De bestanden in de werkmap (laat ze staan):
rem   GEBOEKT.TXT      wat sinds het laatste wissen geboekt is: blokken van
rem                    een regel "#GEBOEKT <scans> <bytes>" en de bytes van
rem                    de boeking; scan.exe vergelijkt de scanner ermee
rem   BOEKING.TXT      een boeking die bezig is (het voornemen)
rem   WISSEN.TXT       een wissen dat bezig is (het kenmerk ervan)
rem   GEBOEKT.NW~, *.tm~  de nieuwe stand voordat hij geldt
rem   scan-boeken.lck  het slot: zolang een scan-boeken-1.3.cmd loopt, houdt
rem                    het dit bestand open, en een tweede doet niets
rem
rem Een scan die precies tijdens het wissen wordt genomen (tussen het
rem uitlezen en het wissen van de tweede scan.exe) kan geen programma zien:
rem scan niet terwijl de scanner in de houder zit en dit script loopt.
rem
rem Kan scan LastError aan het begin niet in scan.ini zetten (bestand
rem alleen-lezen of vastgehouden door een ander programma), dan meldt het
rem dat in een venster en doet het niets: ons kenmerk staat er dan niet,
rem dus dit script boekt niets en wist niets. Houd scan.ini schrijfbaar.
rem
rem Mappen met bijzondere tekens in hun naam (& % ! ^ ( ) en spaties): het
rem script werkt in de werkmap zelf (pushd) met namen ten opzichte van die
rem map, en toont een pad alleen via een for-variabele (%%~fW), die cmd pas
rem invult nadat het de regel gelezen heeft. Een pad in %VARIABELE% op een
rem echo-regel zou bij een & worden afgebroken, en call leest % en ^ in
rem zijn parameters nog een keer.
rem
rem Alleen opdrachten van cmd zelf; geen PowerShell.
setlocal EnableExtensions DisableDelayedExpansion

rem ---- Pas deze regels aan uw kassa aan ------------------------------------
rem scan.exe: standaard die uit de map boven deze voorbeeldmap.
set "SCAN_EXE=%~dp0..\scan.exe"
rem Het exportbestand (parameter 1 van scan.exe), ten opzichte van de werkmap.
set "EXPORT=DOWNLOAD.TXT"
rem --------------------------------------------------------------------------

set "MODUS=boeken"
if /i "%~1"=="/WIS" set "MODUS=wissen"
if /i "%~1"=="/GEWIST" set "MODUS=gewist"
if not "%MODUS%"=="boeken" shift
set "WERKMAP=%~1"
if not defined WERKMAP set "WERKMAP=."
set "ARCHIEF=%~2"
rem Een opgegeven archiefmap geldt vanaf de huidige map; de standaard
rem archiefmap vanaf de werkmap, waar het script hieronder heen gaat.
if defined ARCHIEF for %%D in ("%ARCHIEF%") do set "ARCHIEF=%%~fD"
if not defined ARCHIEF set "ARCHIEF=archief"
for %%F in ("%SCAN_EXE%") do set "SCAN_EXE=%%~fF"
rem boek-bestand.cmd staat naast dit script.
set "BOEK_BESTAND=%~dp0boek-bestand.cmd"
set "GEBOEKT=GEBOEKT.TXT"
set "VOORNEMEN=BOEKING.TXT"
set "WISSEN=WISSEN.TXT"
set "NOG_WISSEN=NOG-WISSEN.txt"

if not exist "%SCAN_EXE%" goto geen_scan
if not exist "%WERKMAP%\scan.ini" goto geen_ini
rem Vanaf hier is de werkmap de huidige map (setlocal zet de vorige terug
rem als het script eindigt).
pushd "%WERKMAP%"

rem Het slot: cmd houdt een bestand waar het naar omleidt open zonder dat
rem een ander erin mag schrijven, tot de opdracht klaar is, en Windows
rem sluit het ook als het script wordt afgebroken. Een tweede script in
rem deze werkmap kan de omleiding niet openen, en voert :onder_slot dan
rem niet uit (Windows meldt het met ERRORLEVEL 1, Wine niet: daarom
rem GESTART). Foutmeldingen van de opdrachten komen in dat bestand.
set "GESTART="
call :onder_slot 2>>"scan-boeken.lck"
set "UITKOMST=%ERRORLEVEL%"
if not defined GESTART goto bezig
exit /b %UITKOMST%


:onder_slot
set "GESTART=1"
set "STOP="
call :herstel
if defined STOP goto %STOP%
if exist "%NOG_WISSEN%" call :overnemen
if defined STOP goto %STOP%
if not exist "%GEBOEKT%" call :leeg_geboekt
if defined STOP goto %STOP%
if "%MODUS%"=="gewist" goto gewist
if "%MODUS%"=="wissen" goto alleen_wissen
set /a RONDE=0

:ronde
set /a RONDE+=1
call :tel_geboekt

rem ---- 1. het exportbestand van de vorige keer weghalen
if exist "%EXPORT%" del /f /q "%EXPORT%" >nul 2>&1
rem del meldt een bestand dat vastgehouden wordt niet met ERRORLEVEL.
if exist "%EXPORT%" goto oud_export

rem ---- 2. uitlezen achter de geboekte scans
call :nieuw_kenmerk
start "" /wait "%SCAN_EXE%" "%EXPORT%" /NAGEBOEKT:%GEBOEKT% /KENMERK:%KENMERK%

rem ---- 3. is dit de LastError van deze run?
call :lees_ini
if not "%INI_KENMERK%"=="%KENMERK%" goto geen_kenmerk
if "%SOORT%"=="onleesbaar" goto onleesbaar
if "%LASTERROR%"=="-100" goto niet_compleet
if "%LASTERROR%"=="-101" goto geen_export
if "%LASTERROR%"=="-102" goto geen_scanner
if "%LASTERROR%"=="-103" goto andere_scanner
if "%LASTERROR%"=="-105" goto geweigerd
if "%SOORT%"=="negatief" goto leesfout
if not "%RECORDS_SOORT%"=="getal" goto onleesbaar
if "%SOORT%"=="nul" goto niets_nieuws
if not exist "%EXPORT%" goto niet_compleet

rem ---- 4. positief en van deze run: het exportbestand is compleet; boek het
set "GELEZEN=%LASTERROR%"
call :blok_aantal
call :boek_blok
if defined STOP goto %STOP%
for %%B in ("%BOEKING%") do echo scan-boeken: %GELEZEN% regels geboekt in %%~fB.
goto wissen

:niets_nieuws
rem LastError 0: achter de geboekte scans staat geen artikel. Wel scans
rem (aantallen die bij het laatst geboekte artikel horen)? Dan komen ze als
rem leeg blok in GEBOEKT.TXT, zodat het wissen ze meeneemt: ze geven geen
rem regel, en scan.exe meldde ze in Scan_error.txt.
if "%GEBOEKT_AANTAL%"=="*" goto nul_achter_ster
if %RECORDS% GTR %GEBOEKT_AANTAL% goto leeg_blok
if "%GEBOEKT_AANTAL%"=="0" goto niets_gelezen
goto wissen
:nul_achter_ster
rem Na een overgenomen boeking van 1.2.0 is het aantal geboekte scans niet
rem bekend; een leeg blok met * neemt wat er aan aantallen achter staat
rem (niets, als er niets achter staat).
call :blok_aantal
set "BOEKING="
call :boek_blok
if defined STOP goto %STOP%
goto wissen
:leeg_blok
call :blok_aantal
set "BOEKING="
call :boek_blok
if defined STOP goto %STOP%
echo scan-boeken: achter de geboekte scans staan alleen aantallen zonder nieuw artikel (zie Scan_error.txt): niets in het archief, wel te wissen.

rem ---- 5. wissen, alleen als de scanner precies de geboekte scans bevat
:wissen
call :nieuw_kenmerk
call :schrijf_wissen
if defined STOP goto %STOP%
start "" /wait "%SCAN_EXE%" /WISGEBOEKT:%GEBOEKT% /KENMERK:%KENMERK%
call :lees_ini
if not "%INI_KENMERK%"=="%KENMERK%" goto wissen_niet_gestart
if "%LASTERROR%"=="0" goto gewist_klaar
del /f /q "%WISSEN%" >nul 2>&1
if "%LASTERROR%"=="-104" goto nieuwe_scans
if "%LASTERROR%"=="-103" goto andere_scanner
goto wissen_mislukt

:gewist_klaar
rem ---- 6. gewist: niets wacht meer op wissen
call :leeg_geboekt
if defined STOP goto %STOP%
del /f /q "%WISSEN%" >nul 2>&1
echo scan-boeken: de scanner is gewist.
exit /b 0

:nieuwe_scans
rem Tussen het uitlezen en het wissen zijn scans bijgekomen: die eerst
rem boeken (hooguit drie keer achter elkaar).
if "%MODUS%"=="wissen" goto nieuwe_scans_wis
if %RONDE% LSS 3 goto ronde
echo scan-boeken: er komen steeds nieuwe scans bij; de scanner is NIET gewist. Wat geboekt is, blijft bewaard: start scan-boeken-1.3.cmd opnieuw als er niet gescand wordt.
exit /b 3

:nieuwe_scans_wis
echo scan-boeken: er staan nieuwe scans achter de geboekte: de scanner is NIET gewist. Start scan-boeken-1.3.cmd zonder /WIS: dat boekt ze en wist dan.
exit /b 3

:alleen_wissen
for %%G in ("%GEBOEKT%") do if "%%~zG"=="0" goto niets_te_wissen
set /a RONDE=3
goto wissen


rem ---- /GEWIST: de stap voor een mens na afsluitcode 6
:gewist
for %%G in ("%GEBOEKT%") do if "%%~zG"=="0" goto niets_te_wissen
call "%BOEK_BESTAND%" "%GEBOEKT%" "%ARCHIEF%\gewist"
if errorlevel 1 goto opzij_mislukt
call :leeg_geboekt
if defined STOP goto %STOP%
for %%B in ("%BOEKING%") do echo scan-boeken: de geboekte stand staat opzij in %%~fB en GEBOEKT.TXT is leeg; er is niets gewist. De volgende ronde leest de scanner helemaal uit.
exit /b 0


rem ---- de uitkomsten, elk in een regel
:niets_gelezen
echo scan-boeken: geen barcodes gelezen (de scanner is leeg): niets geboekt, niets gewist.
exit /b 1

:geen_kenmerk
rem Ons nieuwe kenmerk staat niet in scan.ini: deze scan.exe heeft niets
rem geschreven, of hij kent /NAGEBOEKT niet (ouder dan 1.3.0; die schrijft
rem geen Kenmerk maar maakt wel een exportbestand). Staat LastError op
rem -100, dan is hij afgebroken voordat hij zijn kenmerk schreef.
if "%LASTERROR%"=="-100" goto niet_compleet
if exist "%EXPORT%" goto te_oud
for %%E in ("%EXPORT%") do echo scan-boeken: scan.exe is niet op gang gekomen (geen kenmerk in scan.ini, %%~fE is er niet): niets geboekt, scanner niet gewist; lees opnieuw.
exit /b 2

:te_oud
echo scan-boeken: deze scan.exe is ouder dan versie 1.3.0 (hij kent /NAGEBOEKT niet): niets geboekt, niets gewist. Installeer scan.exe 1.3.0 of later.
exit /b 5

:onleesbaar
for %%I in (scan.ini) do echo scan-boeken: LastError of Records in %%~fI ontbreekt of is geen getal: niets geboekt, scanner niet gewist.
exit /b 2

:niet_compleet
echo scan-boeken: de download is niet afgemaakt of het exportbestand is niet compleet (LastError -100): niets geboekt, scanner niet gewist; los de oorzaak op en lees opnieuw.
exit /b 2

:geen_export
for %%E in ("%EXPORT%") do echo scan-boeken: het exportbestand %%~fE kon niet worden gemaakt (LastError -101): niets gelezen, niets geboekt, scanner niet gewist.
exit /b 2

:geen_scanner
echo scan-boeken: geen scanner gevonden op een van de poorten (LastError -102): niets geboekt, niets gewist. Zet de scanner in de houder en start opnieuw.
exit /b 2

:leesfout
echo scan-boeken: de scanner kon niet worden uitgelezen (LastError %LASTERROR%): niets geboekt, scanner niet gewist.
exit /b 2

:geweigerd
for %%G in ("%GEBOEKT%") do echo scan-boeken: scan.exe weigert de geboekte stand %%~fG (LastError -105, beschadigd?): niets gelezen, niets geboekt, niets gewist.
exit /b 2

:andere_scanner
for %%G in ("%GEBOEKT%") do echo scan-boeken: GESTOPT: de scanner begint niet met de geboekte scans (LastError -103); er is niets gewist. Staat er een andere scanner in de houder, zet dan de vorige terug en start opnieuw. Is dit dezelfde scanner en is hij toch gewist, start dan: scan-boeken-1.3.cmd /GEWIST
exit /b 6

:wissen_niet_gestart
del /f /q "%WISSEN%" >nul 2>&1
echo scan-boeken: de scanner is NIET gewist (scan.exe kwam niet op gang); wat geboekt is, blijft bewaard: de volgende ronde boekt alleen wat erbij komt en wist dan.
exit /b 3

:wissen_mislukt
if "%SOORT%"=="onleesbaar" set "LASTERROR=geen getal"
echo scan-boeken: de scanner is NIET gewist (LastError %LASTERROR%); wat geboekt is, blijft bewaard: de volgende ronde boekt alleen wat erbij komt en wist dan.
exit /b 3

:niets_te_wissen
echo scan-boeken: er wacht geen boeking op het wissen: niets gewist.
exit /b 5

:boeken_mislukt
for %%E in ("%EXPORT%") do for %%A in ("%ARCHIEF%") do echo scan-boeken: boeken mislukt, %%~fE kon niet in %%~fA worden gezet (schijf vol, geen rechten?): niets geboekt, scanner niet gewist.
exit /b 4

:stand_mislukt
for %%G in ("%GEBOEKT%") do echo scan-boeken: de stand in de werkmap kon niet worden geschreven (%%~fG of een tijdelijk bestand ernaast; schijf vol, geen rechten?): niets geboekt, niets gewist.
exit /b 5

:stand_na_boeking
for %%B in ("%BOEKING%") do for %%G in ("%GEBOEKT%") do echo scan-boeken: geboekt in %%~fB, maar %%~fG kon niet worden bijgewerkt (vastgehouden, schijf vol?): niets gewist. De volgende start maakt het af.
exit /b 3

:opzij_mislukt
for %%A in ("%ARCHIEF%\gewist") do echo scan-boeken: GEBOEKT.TXT kon niet opzij worden gezet in %%~fA: er is niets veranderd.
exit /b 5

:herstel_mislukt
for %%V in ("%VOORNEMEN%") do echo scan-boeken: een afgebroken boeking (%%~fV) kon niet worden afgemaakt of teruggedraaid: niets gedaan. Zorg dat het archief en de werkmap te schrijven zijn en start opnieuw.
exit /b 5

:niet_overnemen
for %%N in ("%NOG_WISSEN%") do echo scan-boeken: %%~fN van versie 1.2.0 kon niet worden overgenomen (de boeking die het noemt is er niet, of GEBOEKT.TXT is niet leeg): niets gedaan. Controleer of de scanner gewist is; zo ja, haal het bestand weg.
exit /b 5

:oud_export
for %%E in ("%EXPORT%") do echo scan-boeken: het exportbestand van de vorige keer, %%~fE, kon niet worden weggehaald (een ander programma houdt het vast?): scan.exe niet gestart, niets geboekt, niets gewist.
exit /b 5

:geen_scan
for %%F in ("%SCAN_EXE%") do echo scan-boeken: scan.exe niet gevonden: %%~fF
exit /b 5

:geen_ini
for %%D in ("%WERKMAP%") do echo scan-boeken: geen scan.ini in de werkmap %%~fD: niets gedaan.
exit /b 5

:bezig
for %%D in (.) do echo scan-boeken: er loopt al een scan-boeken-1.3.cmd in de werkmap %%~fD: deze start doet niets.
exit /b 5


rem ---- herstellen na een afbreking ------------------------------------------
:herstel
rem Een boeking die bezig was: staat zij in het archief, dan is zij gedaan
rem en wordt GEBOEKT.TXT de nieuwe stand (vooruit); anders gaat alles van
rem haar weg (terug). De nieuwe stand staat klaar als GEBOEKT.NW~ voordat de
rem boeking in het archief komt.
if not exist "%VOORNEMEN%" goto herstel_zonder_voornemen
call "%BOEK_BESTAND%" /HERSTEL "%VOORNEMEN%"
if errorlevel 1 set "STOP=herstel_mislukt"
if defined STOP goto :eof
if "%BOEK_STAND%"=="terug" goto herstel_terug
if exist "GEBOEKT.NW~" move /y "GEBOEKT.NW~" "%GEBOEKT%" >nul 2>&1
if exist "GEBOEKT.NW~" set "STOP=herstel_mislukt"
if defined STOP goto :eof
del /f /q "%VOORNEMEN%" >nul 2>&1
for %%B in ("%BOEKING%") do echo scan-boeken: een afgebroken boeking is afgemaakt: %%~fB.
goto herstel_wissen
:herstel_terug
if exist "GEBOEKT.NW~" del /f /q "GEBOEKT.NW~" >nul 2>&1
del /f /q "%VOORNEMEN%" >nul 2>&1
echo scan-boeken: een afgebroken boeking is teruggedraaid; die scans worden nu opnieuw gelezen.
goto herstel_wissen
:herstel_zonder_voornemen
rem Zonder voornemen is niets in het archief gekomen: wat klaarstond, gaat weg.
if exist "GEBOEKT.NW~" del /f /q "GEBOEKT.NW~" >nul 2>&1
:herstel_wissen
rem Een wissen dat bezig was: staat ons kenmerk in scan.ini met LastError
rem 0, dan heeft die scan.exe de scanner gewist en wacht er niets meer.
if not exist "%WISSEN%" goto :eof
set "WIS_KENMERK="
for /f "usebackq delims=" %%a in ("%WISSEN%") do set "WIS_KENMERK=%%a"
call :lees_ini
if not defined WIS_KENMERK goto herstel_wissen_klaar
if not "%INI_KENMERK%"=="%WIS_KENMERK%" goto herstel_wissen_klaar
if not "%LASTERROR%"=="0" goto herstel_wissen_klaar
call :leeg_geboekt
if defined STOP goto :eof
echo scan-boeken: het afgebroken wissen was gelukt; er wacht niets meer op wissen.
:herstel_wissen_klaar
del /f /q "%WISSEN%" >nul 2>&1
goto :eof


:overnemen
rem NOG-WISSEN.txt van versie 1.2.0: een boeking waarna het wissen niet
rem lukte. Het wordt het eerste blok van GEBOEKT.TXT, met * als aantal
rem (scan.exe zoekt zelf hoeveel scans die boeking dekt). De regel erin:
rem "Geboekt in <boeking>; de scanner is nog niet gewist. ..."
set "OUD="
for /f "usebackq tokens=1 delims=;" %%a in ("%NOG_WISSEN%") do if not defined OUD set "OUD=%%a"
set "OUD_BEGIN=%OUD%xxxxxxxxxxx"
if not "%OUD_BEGIN:~0,11%"=="Geboekt in " goto overnemen_niet
set "OUD=%OUD:~11%"
if not exist "%OUD%" goto overnemen_niet
for %%F in ("%OUD%") do set "OUD_GROOTTE=%%~zF"
call :maak_blok "*" "%OUD_GROOTTE%" "%OUD%"
if defined STOP goto :eof
rem Al overgenomen (afgebroken voordat NOG-WISSEN.txt weg was)? Dan is
rem GEBOEKT.TXT precies dit ene blok.
for %%G in ("%GEBOEKT%") do set "OUD_NU=%%~zG"
if not defined OUD_NU set "OUD_NU=0"
if "%OUD_NU%"=="0" goto overnemen_zet
for %%N in ("GEBOEKT.NW~") do if not "%%~zN"=="%OUD_NU%" goto overnemen_niet
del /f /q "GEBOEKT.NW~" >nul 2>&1
goto overnemen_klaar
:overnemen_zet
move /y "GEBOEKT.NW~" "%GEBOEKT%" >nul 2>&1
if exist "GEBOEKT.NW~" set "STOP=stand_mislukt"
if defined STOP goto :eof
:overnemen_klaar
del /f /q "%NOG_WISSEN%" >nul 2>&1
for %%F in ("%OUD%") do echo scan-boeken: de boeking van versie 1.2.0 die nog op het wissen wachtte (%%~fF) is overgenomen.
goto :eof
:overnemen_niet
if exist "GEBOEKT.NW~" del /f /q "GEBOEKT.NW~" >nul 2>&1
set "STOP=niet_overnemen"
goto :eof


rem ---- de stand in GEBOEKT.TXT ------------------------------------------------
:tel_geboekt
rem GEBOEKT_AANTAL wordt het aantal geboekte scans: de som van de aantallen
rem in de kopregels, of * als een blok er een * heeft.
set /a GEBOEKT_AANTAL=0
set "GEBOEKT_STER="
for /f "usebackq tokens=1,2,3" %%a in ("%GEBOEKT%") do if "%%a"=="#GEBOEKT" call :tel_blok "%%b"
if defined GEBOEKT_STER set "GEBOEKT_AANTAL=*"
goto :eof
:tel_blok
if "%~1"=="*" set "GEBOEKT_STER=1"
if "%~1"=="*" goto :eof
set /a GEBOEKT_AANTAL+=%~1
goto :eof

:blok_aantal
rem BLOK_AANTAL: het aantal scans van de nieuwe boeking, Records (alle
rem scans in de scanner) min de geboekte; * na een overgenomen boeking.
set "BLOK_AANTAL=*"
if "%GEBOEKT_AANTAL%"=="*" goto :eof
set /a BLOK_AANTAL=RECORDS-GEBOEKT_AANTAL
goto :eof

:boek_blok
rem Zet GEBOEKT.NW~ klaar (GEBOEKT.TXT met het nieuwe blok erachter), boekt
rem het exportbestand (BOEKING leeg: een blok zonder bytes, geen boeking)
rem en maakt dan GEBOEKT.NW~ de stand.
set "BLOK_GROOTTE=0"
for %%F in ("%EXPORT%") do if exist "%%~F" set "BLOK_GROOTTE=%%~zF"
if "%SOORT%"=="nul" set "BLOK_GROOTTE=0"
if "%BLOK_GROOTTE%"=="0" call :maak_blok "%BLOK_AANTAL%" "0" ""
if not "%BLOK_GROOTTE%"=="0" call :maak_blok "%BLOK_AANTAL%" "%BLOK_GROOTTE%" "%EXPORT%"
if defined STOP goto :eof
if "%BLOK_GROOTTE%"=="0" goto boek_blok_stand
call "%BOEK_BESTAND%" "%EXPORT%" "%ARCHIEF%" "%VOORNEMEN%"
if errorlevel 1 goto boek_blok_mislukt
:boek_blok_stand
move /y "GEBOEKT.NW~" "%GEBOEKT%" >nul 2>&1
rem Lukt dat niet, dan staat de boeking er wel: het voornemen blijft, en
rem de volgende start maakt de stand af (herstel, vooruit).
if exist "GEBOEKT.NW~" if defined BOEKING set "STOP=stand_na_boeking"
if exist "GEBOEKT.NW~" if not defined BOEKING set "STOP=stand_mislukt"
if defined STOP goto :eof
if exist "%VOORNEMEN%" del /f /q "%VOORNEMEN%" >nul 2>&1
goto :eof
:boek_blok_mislukt
if exist "GEBOEKT.NW~" del /f /q "GEBOEKT.NW~" >nul 2>&1
set "STOP=boeken_mislukt"
goto :eof

:maak_blok
rem GEBOEKT.NW~ wordt GEBOEKT.TXT, de kopregel "#GEBOEKT %1 %2" en de
rem bytes van bestand %3 (geen bij %2 = 0). De grootte wordt gecontroleerd.
set "BLOK_KOP=#GEBOEKT %~1 %~2"
if exist "GEBOEKT.NW~" del /f /q "GEBOEKT.NW~" >nul 2>&1
if exist "GEBOEKT.KP~" del /f /q "GEBOEKT.KP~" >nul 2>&1
> "GEBOEKT.KP~" echo %BLOK_KOP%
set "BLOK_TERUG="
if exist "GEBOEKT.KP~" for /f "usebackq delims=" %%a in ("GEBOEKT.KP~") do set "BLOK_TERUG=%%a"
if not "%BLOK_TERUG%"=="%BLOK_KOP%" goto maak_blok_mislukt
set "BLOK_OUD=0"
if exist "%GEBOEKT%" for %%G in ("%GEBOEKT%") do set "BLOK_OUD=%%~zG"
for %%K in ("GEBOEKT.KP~") do set "BLOK_KOPGROOTTE=%%~zK"
set /a BLOK_VERWACHT=BLOK_OUD+BLOK_KOPGROOTTE+%~2
rem copy slaat een leeg bestand in een rij met + over: alleen wat er is.
if "%BLOK_OUD%"=="0" if "%~2"=="0" copy /b "GEBOEKT.KP~" "GEBOEKT.NW~" >nul 2>&1
if "%BLOK_OUD%"=="0" if not "%~2"=="0" copy /b "GEBOEKT.KP~" + "%~3" "GEBOEKT.NW~" >nul 2>&1
if not "%BLOK_OUD%"=="0" if "%~2"=="0" copy /b "%GEBOEKT%" + "GEBOEKT.KP~" "GEBOEKT.NW~" >nul 2>&1
if not "%BLOK_OUD%"=="0" if not "%~2"=="0" copy /b "%GEBOEKT%" + "GEBOEKT.KP~" + "%~3" "GEBOEKT.NW~" >nul 2>&1
del /f /q "GEBOEKT.KP~" >nul 2>&1
set "BLOK_NIEUW="
if exist "GEBOEKT.NW~" for %%N in ("GEBOEKT.NW~") do set "BLOK_NIEUW=%%~zN"
if not "%BLOK_NIEUW%"=="%BLOK_VERWACHT%" goto maak_blok_mislukt
goto :eof
:maak_blok_mislukt
if exist "GEBOEKT.KP~" del /f /q "GEBOEKT.KP~" >nul 2>&1
if exist "GEBOEKT.NW~" del /f /q "GEBOEKT.NW~" >nul 2>&1
set "STOP=stand_mislukt"
goto :eof

:leeg_geboekt
rem GEBOEKT.TXT wordt leeg: er is niets geboekt dat nog gewist moet worden.
type nul > "%GEBOEKT%"
set "LEEG_GROOTTE="
if exist "%GEBOEKT%" for %%G in ("%GEBOEKT%") do set "LEEG_GROOTTE=%%~zG"
if not "%LEEG_GROOTTE%"=="0" set "STOP=stand_mislukt"
goto :eof

:schrijf_wissen
rem WISSEN.TXT onthoudt het kenmerk van het wissen dat nu begint, zodat de
rem volgende start weet of het gelukt is als dit script wordt afgebroken.
if exist "%WISSEN%.tm~" del /f /q "%WISSEN%.tm~" >nul 2>&1
> "%WISSEN%.tm~" echo %KENMERK%
set "WIS_TERUG="
if exist "%WISSEN%.tm~" for /f "usebackq delims=" %%a in ("%WISSEN%.tm~") do set "WIS_TERUG=%%a"
if not "%WIS_TERUG%"=="%KENMERK%" goto schrijf_wissen_mislukt
move /y "%WISSEN%.tm~" "%WISSEN%" >nul 2>&1
if exist "%WISSEN%.tm~" goto schrijf_wissen_mislukt
goto :eof
:schrijf_wissen_mislukt
if exist "%WISSEN%.tm~" del /f /q "%WISSEN%.tm~" >nul 2>&1
set "STOP=stand_mislukt"
goto :eof


rem ---- scan.ini --------------------------------------------------------------
:nieuw_kenmerk
rem KENMERK wordt een nieuw kenmerk (letters en cijfers), anders dan het
rem kenmerk dat nu in scan.ini staat: staat het er na de run, dan heeft
rem deze scan.exe het geschreven.
call :lees_ini
:nieuw_kenmerk_opnieuw
set "KENMERK=K%RANDOM%%RANDOM%%RANDOM%%RANDOM%"
if "%KENMERK%"=="%INI_KENMERK%" goto nieuw_kenmerk_opnieuw
goto :eof

:lees_ini
rem LASTERROR, INI_KENMERK en RECORDS worden de waarden van LastError,
rem Kenmerk en Records in de sectie [Scanner] van scan.ini (elk de eerste,
rem zoals Windows die ook leest). SOORT zegt wat LastError is: positief,
rem nul, negatief of onleesbaar (ontbreekt, of is geen geheel getal zoals
rem scan het schrijft); RECORDS_SOORT of Records een getal is.
set "LASTERROR="
set "INI_KENMERK="
set "RECORDS="
set "LE_SECTIE="
set "LE_GEHAD_LASTERROR="
set "LE_GEHAD_INI_KENMERK="
set "LE_GEHAD_RECORDS="
for /f "usebackq tokens=1,* delims==" %%a in ("scan.ini") do (
  set "LE_SLEUTEL=%%a"
  set "LE_WAARDE=%%b"
  call :lees_regel
)
set "LE_GETAL=%RECORDS%"
call :soort
set "RECORDS_SOORT=onleesbaar"
if "%SOORT%"=="positief" set "RECORDS_SOORT=getal"
if "%SOORT%"=="nul" set "RECORDS_SOORT=getal"
set "LE_GETAL=%LASTERROR%"
call :soort
goto :eof

:lees_regel
rem Aanhalingstekens worden _, zodat geen waarde de vergelijkingen breekt.
set "LE_SLEUTEL=%LE_SLEUTEL:"=_%"
if "%LE_SLEUTEL:~0,1%"=="[" goto lees_sectie
if not defined LE_SECTIE goto :eof
if defined LE_WAARDE set "LE_WAARDE=%LE_WAARDE:"=_%"
if /i "%LE_SLEUTEL%"=="LastError" call :lees_sleutel LASTERROR
if /i "%LE_SLEUTEL%"=="Kenmerk" call :lees_sleutel INI_KENMERK
if /i "%LE_SLEUTEL%"=="Records" call :lees_sleutel RECORDS
goto :eof
:lees_sleutel
rem Alleen de eerste keer dat de sleutel in [Scanner] staat telt.
if defined LE_GEHAD_%1 goto :eof
set "LE_GEHAD_%1=1"
set "%1=%LE_WAARDE%"
goto :eof
:lees_sectie
set "LE_SECTIE="
if /i "%LE_SLEUTEL%"=="[Scanner]" set "LE_SECTIE=1"
goto :eof

:soort
rem SOORT van het getal in LE_GETAL.
set "SOORT=onleesbaar"
if not defined LE_GETAL goto :eof
set "LE_MIN="
if "%LE_GETAL:~0,1%"=="-" set "LE_MIN=1"
if defined LE_MIN set "LE_GETAL=%LE_GETAL:~1%"
if not defined LE_GETAL goto :eof
rem Alleen cijfers (eol=0: een waarde die met 0 begint, komt hieronder aan bod).
set "LE_REST="
for /f "eol=0 delims=0123456789" %%x in ("%LE_GETAL%") do set "LE_REST=%%x"
if defined LE_REST goto :eof
if "%LE_GETAL%"=="0" goto soort_nul
rem Een 0 vooraan (007) schrijft scan nooit.
if "%LE_GETAL:~0,1%"=="0" goto :eof
set "SOORT=positief"
if defined LE_MIN set "SOORT=negatief"
goto :eof
:soort_nul
if not defined LE_MIN set "SOORT=nul"
goto :eof
