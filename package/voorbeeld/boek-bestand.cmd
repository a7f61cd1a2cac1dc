@echo off
rem boek-bestand.cmd - boekt een exportbestand: kopieert het byte voor byte
rem naar een nieuw bestand met de datum in de archiefmap, in een stap die
rem niet half kan blijven staan. scan-boeken-1.3.cmd en wedgelog-boeken.cmd
rem gebruiken het zo:
rem
rem     call "%~dp0boek-bestand.cmd" "<exportbestand>" "<archiefmap>" "<voornemen>"
rem     call "%~dp0boek-bestand.cmd" /HERSTEL "<voornemen>"
rem
rem De boeking heet <naam>-<JJJJMMDD>-<nnn><extensie>, bijvoorbeeld
rem archief\DOWNLOAD-20261212-001.TXT: het jaar, de maand en de dag van
rem vandaag en een volgnummer, zodat een eerdere boeking nooit wordt
rem overschreven. De archiefmap wordt gemaakt als hij er nog niet is.
rem
rem Zo gaat een boeking, in deze volgorde:
rem   1. de naam van de boeking kiezen;
rem   2. het voornemen vastleggen: de volledige naam van de boeking in het
rem      bestand <voornemen> (bijvoorbeeld BOEKING.TXT in de werkmap), eerst
rem      onder een tijdelijke naam (<voornemen>.tm~), teruggelezen en dan
rem      hernoemd: een > schrijft niet in een keer, een hernoeming wel;
rem   3. kopieren naar <boeking>.tmp in de archiefmap; die naam neemt de
rem      import van de kassa niet op (laat die alleen <naam>-*<extensie>
rem      inlezen);
rem   4. de grootte van de kopie vergelijken met die van het origineel
rem      (een volle schijf);
rem   5. hernoemen van <boeking>.tmp naar <boeking>: dat is de boeking, in
rem      een stap. Daarna maakt het aanroepende script zijn eigen stand af
rem      en haalt het <voornemen> weg.
rem Wordt het script ergens afgebroken, dan zegt het voornemen bij de
rem volgende start wat er moet gebeuren (/HERSTEL): staat de boeking in het
rem archief, dan is zij gedaan en maakt de aanroeper haar af (vooruit);
rem anders gaat de halve kopie weg (terug). Zo komt een boeking nooit half
rem en nooit twee keer in het archief.
rem Zonder <voornemen> (zoals in versie 1.2.0) wordt stap 2 overgeslagen; de
rem kopie komt dan toch pas met de hernoeming onder haar eigen naam.
rem
rem Beide namen mogen gelden vanaf de huidige map. Geef ze zo als de map
rem bijzondere tekens in zijn naam kan hebben: call leest zijn parameters
rem een tweede keer, en een % of ^ in een pad komt er dan anders uit. De
rem voorbeeldscripts werken daarom in de werkmap en geven DOWNLOAD.TXT,
rem archief en BOEKING.TXT mee.
rem
rem Uitkomst: BOEKING is de naam van de boeking (de archiefmap zoals die is
rem meegegeven, met de naam van de boeking erachter; het volledige pad geeft
rem for %%B in ("%BOEKING%") do ... %%~fB). ERRORLEVEL 0: geboekt.
rem ERRORLEVEL 1: niet geboekt (archiefmap niet te maken, schijf vol, geen
rem schrijfrechten); er blijft dan geen halve kopie en geen voornemen
rem achter.
rem Met /HERSTEL: BOEK_STAND is "vooruit" (de boeking staat in het archief;
rem BOEKING is haar volledige naam) of "terug" (de halve kopie is weg);
rem ERRORLEVEL 1 als het voornemen niet te lezen is of de halve kopie niet
rem weg kan.
rem
rem Geen setlocal: dit script zet BOEKING (en hulpvariabelen die met BOEK_
rem beginnen) in de omgeving van het script dat het aanroept.
rem
rem Alleen opdrachten van cmd zelf en reg.exe; geen PowerShell.

set "BOEKING="
if /i "%~1"=="/HERSTEL" goto herstel
set "BOEK_BRON=%~1"
set "BOEK_NAAM=%~n1"
set "BOEK_EXT=%~x1"
set "BOEK_ARCHIEF=%~2"
set "BOEK_VOORNEMEN=%~3"
if not exist "%BOEK_BRON%" exit /b 1
if not exist "%BOEK_ARCHIEF%\" mkdir "%BOEK_ARCHIEF%" >nul 2>&1
if not exist "%BOEK_ARCHIEF%\" exit /b 1

call :datum

rem 1. Het eerste vrije volgnummer van vandaag (ook vrij van een halve kopie).
set /a BOEK_VOLGNR=0
:volgende_nummer
set /a BOEK_VOLGNR+=1
if %BOEK_VOLGNR% GTR 999 goto vol
set "BOEK_NR=00%BOEK_VOLGNR%"
set "BOEKING=%BOEK_ARCHIEF%\%BOEK_NAAM%-%BOEK_DATUM%-%BOEK_NR:~-3%%BOEK_EXT%"
if exist "%BOEKING%" goto volgende_nummer
if exist "%BOEKING%.tmp" goto volgende_nummer
set "BOEK_KOPIE=%BOEKING%.tmp"

rem 2. Het voornemen: de volledige naam van de boeking, teruggelezen, dan
rem hernoemd (move vervangt in een stap).
if not defined BOEK_VOORNEMEN goto kopieren
if exist "%BOEK_VOORNEMEN%.tm~" del /f /q "%BOEK_VOORNEMEN%.tm~" >nul 2>&1
for %%B in ("%BOEKING%") do > "%BOEK_VOORNEMEN%.tm~" echo %%~fB
set "BOEK_TERUG="
if exist "%BOEK_VOORNEMEN%.tm~" for /f "usebackq eol=| delims=" %%a in ("%BOEK_VOORNEMEN%.tm~") do set "BOEK_TERUG=%%a"
for %%B in ("%BOEKING%") do set "BOEK_VOL=%%~fB"
if not "%BOEK_TERUG%"=="%BOEK_VOL%" goto mislukt_voornemen
move /y "%BOEK_VOORNEMEN%.tm~" "%BOEK_VOORNEMEN%" >nul 2>&1
if exist "%BOEK_VOORNEMEN%.tm~" goto mislukt_voornemen
if not exist "%BOEK_VOORNEMEN%" goto mislukt_voornemen

rem 3. en 4. Kopieren (/b: byte voor byte) en controleren. Windows' copy
rem meldt een mislukte kopie met ERRORLEVEL 1; de grootte van de kopie
rem wordt daarna nog met die van het origineel vergeleken.
:kopieren
copy /b "%BOEK_BRON%" "%BOEK_KOPIE%" >nul 2>&1
if errorlevel 1 goto mislukt
for %%F in ("%BOEK_BRON%") do set "BOEK_GROOTTE=%%~zF"
set "BOEK_KOPIEGROOTTE="
for %%F in ("%BOEK_KOPIE%") do set "BOEK_KOPIEGROOTTE=%%~zF"
if not "%BOEK_GROOTTE%"=="%BOEK_KOPIEGROOTTE%" goto mislukt

rem 5. De hernoeming is de boeking.
for %%B in ("%BOEKING%") do ren "%BOEK_KOPIE%" "%%~nxB" >nul 2>&1
if not exist "%BOEKING%" goto mislukt
exit /b 0

:vol
rem Al 999 boekingen vandaag: er wordt niets overschreven.
set "BOEKING="
exit /b 1

:mislukt
rem Een halve kopie (de schijf liep vol) gaat weg, en daarna het voornemen:
rem het archief houdt alleen complete boekingen.
if exist "%BOEK_KOPIE%" del /f /q "%BOEK_KOPIE%" >nul 2>&1
if exist "%BOEK_KOPIE%" exit /b 1
if defined BOEK_VOORNEMEN if exist "%BOEK_VOORNEMEN%" del /f /q "%BOEK_VOORNEMEN%" >nul 2>&1
set "BOEKING="
exit /b 1

:mislukt_voornemen
if exist "%BOEK_VOORNEMEN%.tm~" del /f /q "%BOEK_VOORNEMEN%.tm~" >nul 2>&1
set "BOEKING="
exit /b 1


:herstel
rem Na een afgebroken boeking: het voornemen (%2) noemt de boeking.
set "BOEK_STAND="
set "BOEK_VOORNEMEN=%~2"
for /f "usebackq eol=| delims=" %%a in ("%BOEK_VOORNEMEN%") do set "BOEKING=%%a"
if not defined BOEKING exit /b 1
set "BOEK_KOPIE=%BOEKING%.tmp"
if exist "%BOEK_KOPIE%" del /f /q "%BOEK_KOPIE%" >nul 2>&1
if exist "%BOEK_KOPIE%" exit /b 1
set "BOEK_STAND=terug"
if exist "%BOEKING%" set "BOEK_STAND=vooruit"
exit /b 0


:datum
rem BOEK_DATUM wordt de datum van vandaag als JJJJMMDD. %date% toont de
rem datum zoals de kassa is ingesteld (12-12-2026, 12/12/2026, 2026-12-12,
rem soms met de dag ervoor); de volgorde van dag, maand en jaar staat in het
rem register als iDate (0: maand-dag-jaar, 1: dag-maand-jaar, 2:
rem jaar-maand-dag). Lukt het niet, dan wordt het 00000000: het volgnummer
rem houdt de namen toch uniek.
rem reg.exe kan een enkele keer niet starten (een drukke kassa); dan nog
rem twee keer, want zonder iDate wordt de datum als dag-maand-jaar gelezen,
rem en 12/13/2026 (maand-dag-jaar) zou dan maand 13 geven.
set "BOEK_IDATE="
set /a BOEK_POGING=0
:datum_idate
set /a BOEK_POGING+=1
for /f "tokens=3" %%a in ('reg query "HKCU\Control Panel\International" /v iDate 2^>nul') do set "BOEK_IDATE=%%a"
if not defined BOEK_IDATE if %BOEK_POGING% LSS 3 goto datum_idate
set "BOEK_D=%date%"
set "BOEK_D=%BOEK_D:/= %"
set "BOEK_D=%BOEK_D:-= %"
set "BOEK_D=%BOEK_D:.= %"
set "BOEK_N1="
set "BOEK_N2="
set "BOEK_N3="
set /a BOEK_TAL=0
for %%w in (%BOEK_D%) do call :datum_getal %%w
set "BOEK_DATUM=00000000"
if not defined BOEK_N3 goto :eof
if not defined BOEK_IDATE set "BOEK_IDATE=1"
rem Begint de datum met vier cijfers, dan is het jaar-maand-dag. (De x-en
rem erachter: een deel van een variabele dat na haar einde begint, is niet
rem overal leeg.)
set "BOEK_W=%BOEK_N1%xxxx"
if not "%BOEK_W:~3,1%"=="x" set "BOEK_IDATE=2"
if "%BOEK_IDATE%"=="0" call :datum_zet %BOEK_N3% %BOEK_N1% %BOEK_N2%
if "%BOEK_IDATE%"=="1" call :datum_zet %BOEK_N3% %BOEK_N2% %BOEK_N1%
if "%BOEK_IDATE%"=="2" call :datum_zet %BOEK_N1% %BOEK_N2% %BOEK_N3%
goto :eof

:datum_getal
rem Telt een woord uit %date% mee als het alleen uit cijfers bestaat (een
rem dagnaam als "za" of "Sat" niet).
set "BOEK_WOORD="
for /f "eol=; delims=0123456789" %%x in ("%~1") do set "BOEK_WOORD=%%x"
if defined BOEK_WOORD goto :eof
set /a BOEK_TAL+=1
if %BOEK_TAL%==1 set "BOEK_N1=%~1"
if %BOEK_TAL%==2 set "BOEK_N2=%~1"
if %BOEK_TAL%==3 set "BOEK_N3=%~1"
goto :eof

:datum_zet
rem %1 jaar, %2 maand, %3 dag; een jaar van twee cijfers krijgt 20 ervoor,
rem een maand of dag van een cijfer een 0.
set "BOEK_J=%~1"
set "BOEK_W=%BOEK_J%xx"
if "%BOEK_W:~2,1%"=="x" set "BOEK_J=20%BOEK_J%"
set "BOEK_M=0%~2"
set "BOEK_T=0%~3"
set "BOEK_DATUM=%BOEK_J%%BOEK_M:~-2%%BOEK_T:~-2%"
goto :eof
