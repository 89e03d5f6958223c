// Writes bar-coded boarding pass texts made by the npm "bcbp" encoder, one JSON line each:
// the text and what "bcbp" decodes from it (every leg's airports, carrier, flight number, day
// of the year and seat, and the passenger name), for the boarding pass tests to read with ours.
import { encode, decode } from 'bcbp';

const names = ['DOE/JOHN MR', 'DESMARAIS/LUC', 'MUSTERMANN/ERIKA', 'LI/WEI', 'VERYLONGSURNAME/GIVE'];
const airports = [['FRA', 'JFK'], ['YUL', 'FRA'], ['MXP', 'CMN'], ['SFO', 'NRT'], ['LHR', 'DXB']];
const carriers = ['LH', 'AC', 'AZ', 'U2', 'EZY'];
const numbers = ['0400', '0834', '1', '9999', '0042'];
const seats = ['012A', '001A', '033C', '100K', '007F'];

const dayOfYear = (d) => Math.round((d - Date.UTC(d.getUTCFullYear(), 0, 1)) / 86400000) + 1;

const out = [];
for (let i = 0; i < 40; i++) {
  const legCount = 1 + (i % 4);
  const legs = [];
  for (let l = 0; l < legCount; l++) {
    const k = (i + l * 3) % 5;
    const leg = {
      operatingCarrierPNR: 'PNR' + String(i).padStart(3, '0'),
      departureAirport: airports[k][0],
      arrivalAirport: airports[k][1],
      operatingCarrierDesignator: carriers[(i + l) % 5],
      flightNumber: numbers[(i * 7 + l) % 5],
      flightDate: new Date(Date.UTC(2026, (i * 5 + l) % 12, 1 + ((i * 11 + l) % 28))),
      compartmentCode: 'Y',
      seatNumber: seats[(i + 2 * l) % 5],
      checkInSequenceNumber: String(10 + i).padStart(4, '0'),
      passengerStatus: '1',
    };
    if (i % 3 === 1) {
      leg.frequentFlyerAirlineDesignator = leg.operatingCarrierDesignator;
      leg.frequentFlyerNumber = '12345' + i;
      leg.airlineInfo = 'X'.repeat(i % 7);
    }
    legs.push(leg);
  }
  const data = { legs, passengerName: names[i % 5] };
  if (i % 4 === 2) {
    data.issuanceDate = new Date(Date.UTC(2026, 0, 20));
    data.securityDataType = '1';
    data.securityData = 'GIWVC5EH7JNT684FVNJ91W2QA4DVN5J8K4F0L0GEQ3DF5TGBN8709HKT5D3DW3GBHFCVHMY7J5T6HFR41W2QA4DVN5J8K4F0L0GE';
  }
  const text = encode({ data });
  const back = decode(text, 2026);
  out.push(JSON.stringify({
    text,
    passenger: back.data.passengerName,
    legs: back.data.legs.map((g) => ({
      from: g.departureAirport,
      to: g.arrivalAirport,
      carrier: g.operatingCarrierDesignator,
      number: g.flightNumber,
      day: dayOfYear(g.flightDate),
      seat: g.seatNumber,
    })),
  }));
}
console.log(out.join('\n'));
